// Arbitrary bytes as an HTML page: fed in two pieces, laid out at two widths, drawn at two
// scroll positions, its links and text read.
#include "platform/graphics/Canvas.h"
#include "platform/html/HtmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::Canvas canvas(240, 160);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::HtmlDocument document;
    document.setDocumentUrl("http://store.orvella.localhost/store/page");
    document.setImageProvider([](const std::string&) { return nullptr; });
    document.setViewport(240, 160);
    document.addText(text.substr(0, size / 2));
    document.addText(text.substr(size / 2));
    document.endOfSource();
    document.draw(canvas, {0, 0, 240, 160}, 0);
    document.setViewport(97, 160);
    document.draw(canvas, {0, 0, 240, 160}, document.contentHeight() / 2);
    for (const auto& link : document.links()) {
        (void)document.linkAt({link.bounds().x, link.bounds().y});
    }
    (void)document.text();
    return 0;
}
