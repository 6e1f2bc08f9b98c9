/*
 * Creates, for both HTML and web view controls, a plain window that shows the descriptor's text,
 * converted to UTF-8, as wrapped white text on black. Only the window class name tells the two
 * kinds apart.
 */
#include "ui/OVHTMLViewHost.h"

#include "platform/text/TextCodec.h"
#include "platform/window/Window.h"

namespace {

// Until the HTML engine is attached the view shows its source text as plain text.
class PlainTextView : public platform::Window {
public:
    PlainTextView(platform::Window* parent, const platform::Rect& r, int id, const char* kind)
        : platform::Window(parent, r, kind, id) {}
    void paint(platform::Canvas& canvas, const platform::Rect& r) override {
        canvas.fill(r, 0x000000);
        canvas.drawTextInRect(text(), platform::Font::get("Tahoma", 8, 400), 0xFFFFFF, r,
                              platform::TextAlign::Left, true);
    }
};

} // namespace

std::unique_ptr<platform::Window> OVHTMLViewHost::create(OVViewController*,
                                                         platform::Window* parent,
                                                         const platform::Rect& rect,
                                                         const OVControlDescriptor& d) {
    auto view = std::make_unique<PlainTextView>(
        parent, rect, d.id, d.kind == OVControlHTMLView ? "DISPLAYCLASS" : "OVWebView");
    // The text is converted and set once, at creation.
    view->setText(platform::TextCodec::utf16ToUtf8(OVString::viewOf(d.text.get())));
    return view;
}
