#pragma once

namespace platform {

// The style every page starts from: how elements display, the sizes of headings and the
// spacing of blocks, lists and tables. The view's own look (light text on black) is the
// starting colour; a page's styles override any of it.
extern const char kHtmlDefaultStyle[];

} // namespace platform
