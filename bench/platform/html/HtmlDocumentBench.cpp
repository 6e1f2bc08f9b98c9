// A store page parsed and laid out through HtmlDocument (which bounds the source and the
// layout work first) beside bare litehtml parsing and laying out the same source, so the
// price of the bounding passes shows.

#include "platform/html/HtmlContainer.h"
#include "platform/html/HtmlDefaultStyle.h"
#include "platform/html/HtmlDocument.h"

#include <benchmark/benchmark.h>
#include <litehtml.h>

#include <string>

namespace {

// About 40 KB: offers in rows of a table nested in a layout table, as store pages are.
const std::string& storePage() {
    static const std::string text = [] {
        std::string out = "<html><head><style>td{padding:2px} .price{color:#e7bd18}</style>"
                          "</head><body><table width=100%><tr><td><table>";
        for (int i = 0; out.size() < 40 * 1024; ++i) {
            std::string n = std::to_string(i);
            out += "<tr><td><img src='offer" + n + ".png' width=32 height=32></td><td><b>Offer " +
                   n + "</b><br>Unlimited skips and no adverts for a month. <span class=price>" +
                   "4.99</span> <a href='http://ovua/doUpgrade?offer=" + n +
                   "&otaOnly=false&useHttps=true'>Upgrade</a></td></tr>";
        }
        out += "</table></td></tr></table><p><a href='http://ovua/doClose'>Close</a></p>"
               "</body></html>";
        return out;
    }();
    return text;
}

void BM_HtmlDocument(benchmark::State& state) {
    for (auto _ : state) {
        platform::HtmlDocument document;
        document.setImageProvider([](const std::string&) { return nullptr; });
        document.setViewport(240, 320);
        document.addText(storePage());
        document.endOfSource();
        benchmark::DoNotOptimize(document.contentHeight());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(storePage().size()));
}
BENCHMARK(BM_HtmlDocument)->Unit(benchmark::kMillisecond);

void BM_BareLitehtml(benchmark::State& state) {
    litehtml::context context;
    context.load_master_stylesheet(platform::kHtmlDefaultStyle);
    for (auto _ : state) {
        platform::HtmlContainer container;
        container.setViewport(240, 320);
        litehtml::document::ptr page =
            litehtml::document::createFromUTF8(storePage().c_str(), &container, &context);
        page->render(240);
        benchmark::DoNotOptimize(page->height());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(storePage().size()));
}
BENCHMARK(BM_BareLitehtml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
