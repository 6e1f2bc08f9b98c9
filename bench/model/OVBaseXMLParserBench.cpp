// A response parser built on OVBaseXMLParser reading a 2 MB document, beside a bare expat
// loop doing the same work (the same elements, the same attribute and the same text) over
// the same bytes.

#include "model/OVBaseXMLParser.h"
#include "platform/text/TextCodec.h"
#include "platform/xml/XmlReader.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstring>
#include <string>

namespace {

// About 2 MB: a station list shaped like the service's answers.
const std::string& document() {
    // The static is built on the first call only. Every benchmark and every iteration then reuses
    // the same bytes.
    static const std::string text = [] {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<Response status=\"ok\" code=\"200\" stime=\"1\"><stations>";
        // Records are appended until the text reaches 2u << 20 = 2,097,152 bytes. The final size
        // is therefore slightly above that, and the station count follows from the record length.
        for (int i = 0; out.size() < (2u << 20); ++i) {
            out += "<station sid=\"" + std::to_string(i) + "\" kind=\"artist\"><title>Station " +
                   std::to_string(i) + " &amp; friends</title><description>Songs like " +
                   "these, caf\xC3\xA9 and more</description></station>";
        }
        out += "</stations></Response>";
        return out;
    }();
    return text;
}

// On each station, the length of its sid is added to sids. On each title, the length of the text
// read between its tags is added to titleChars.
class StationParser : public OVBaseXMLParser {
public:
    size_t titles = 0;
    size_t titleChars = 0;
    size_t sids = 0;

    void startElement(const char* uri, size_t uriLength, const char* local, size_t localLength,
                      const char* qname, size_t qnameLength,
                      const OVXMLAttributes& attributes) override {
        // This parser's work runs first. The base class's startElement is still called afterwards,
        // so its own handling of every element is kept.
        if (nameIs(local, localLength, "station")) {
            if (OVAutoPtr<OVString> sid = attributes.valueOf("sid")) {
                sids += sid->length();
            }
        } else if (nameIs(local, localLength, "title")) {
            // collectText_ is set at the title's start and cleared at its end. currentText() is
            // read at that end.
            collectText_ = true;
        }
        OVBaseXMLParser::startElement(uri, uriLength, local, localLength, qname, qnameLength,
                                      attributes);
    }

    void endElement(const char* uri, size_t uriLength, const char* local, size_t localLength,
                    const char* qname, size_t qnameLength) override {
        if (nameIs(local, localLength, "title")) {
            OVAutoPtr<OVString> text = currentText();
            // When currentText() returns null, nothing is added, but the title is still counted.
            titleChars += text ? text->length() : 0;
            ++titles;
            collectText_ = false;
        }
        OVBaseXMLParser::endElement(uri, uriLength, local, localLength, qname, qnameLength);
    }
};

void BM_OVBaseXMLParser(benchmark::State& state) {
    // The parser's input is the body bytes as libcurl delivers them.
    const std::string& body = document();
    for (auto _ : state) {
        StationParser parser;
        // A new parser is built for every pass, so its set-up is timed along with parsing.
        bool ok = parser.parseUtf8(body);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(parser.titleChars);
    }
    // document() returns the cached static, so this call rebuilds nothing.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

void BM_OVBaseXMLParserFromUtf16Text(benchmark::State& state) {
    // The same bytes first made into UTF-16 text, for callers that hold the body as text.
    const std::string& body = document();
    for (auto _ : state) {
        // The conversion sits inside the timed loop, so this figure is conversion plus parsing.
        std::u16string text = platform::TextCodec::utf8ToUtf16(body);
        StationParser parser;
        bool ok = parser.parse(text.c_str());
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(parser.titleChars);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

// One state type serves both the expat callbacks and BareHandler, so the two do the same
// bookkeeping. status is filled only by the expat callbacks.
struct BareState {
    bool inTitle = false;
    std::string title;
    size_t titles = 0;
    size_t titleChars = 0;
    size_t sids = 0;
    std::string status;
};

// Names are compared as plain strings. The document declares no namespace, so expat's namespace
// mode still delivers these names unchanged and the comparisons hold in both modes.
void XMLCALL bareStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* s = static_cast<BareState*>(data);
    if (std::strcmp(name, "station") == 0) {
        for (int i = 0; attributes[i] != nullptr; i += 2) {
            if (std::strcmp(attributes[i], "sid") == 0) {
                s->sids += std::strlen(attributes[i + 1]);
            }
        }
    } else if (std::strcmp(name, "title") == 0) {
        s->inTitle = true;
        s->title.clear();
    } else if (std::strcmp(name, "Response") == 0) {
        for (int i = 0; attributes[i] != nullptr; i += 2) {
            if (std::strcmp(attributes[i], "status") == 0) {
                s->status = attributes[i + 1];
            }
        }
    }
}

void XMLCALL bareEnd(void* data, const XML_Char* name) {
    auto* s = static_cast<BareState*>(data);
    if (std::strcmp(name, "title") == 0) {
        s->titleChars += s->title.size();
        ++s->titles;
        s->inTitle = false;
    }
}

// Expat may split one text run into several calls, for example around the &amp; entity. The title
// is therefore appended to, and it is cleared at each title start.
void XMLCALL bareText(void* data, const XML_Char* text, int length) {
    auto* s = static_cast<BareState*>(data);
    if (s->inTitle) {
        s->title.append(text, static_cast<size_t>(length));
    }
}

// Bare expat, with or without its namespace processing (the framework always resolves
// namespaces, which is expat's own work in its namespace mode).
void bareExpat(benchmark::State& state, bool namespaces) {
    const std::string& text = document();
    for (auto _ : state) {
        BareState s;
        // '\x01' is the separator expat would put between a namespace and a local name.
        XML_Parser parser =
            namespaces ? XML_ParserCreateNS("UTF-8", '\x01') : XML_ParserCreate("UTF-8");
        if (parser == nullptr) {
            state.SkipWithError("XML_ParserCreate failed");
            return;
        }
        XML_SetUserData(parser, &s);
        XML_SetElementHandler(parser, bareStart, bareEnd);
        XML_SetCharacterDataHandler(parser, bareText);
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) !=
            XML_STATUS_OK) {
            state.SkipWithError("document not well formed");
        }
        // The parser is freed whether or not the parse succeeded. A failed pass is still counted
        // in the bytes processed.
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(s.titleChars);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The platform reader alone, with a handler doing the bare loop's work: what the reader
// layer costs before the parser framework adds its own.
class BareHandler : public platform::XmlHandler {
public:
    BareState s;

    void startElement(std::string_view, std::string_view local, std::string_view,
                      const platform::XmlAttributes& attributes) override {
        if (local == "station") {
            // The sid's size in bytes is added, as the expat loop adds strlen.
            if (auto sid = attributes.valueOf("sid")) {
                s.sids += sid->size();
            }
        } else if (local == "title") {
            s.inTitle = true;
            s.title.clear();
        }
    }
    void endElement(std::string_view, std::string_view local, std::string_view) override {
        if (local == "title") {
            s.titleChars += s.title.size();
            ++s.titles;
            s.inTitle = false;
        }
    }
    void characters(std::string_view text) override {
        if (s.inTitle) {
            s.title.append(text);
        }
    }
};

void BM_XmlReaderAlone(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        BareHandler handler;
        // A fresh reader is created for each pass. wellFormed is kept so that the parse cannot be
        // optimised away.
        platform::XmlReader::Result result = platform::XmlReader().parse(text, handler);
        benchmark::DoNotOptimize(result.wellFormed);
        benchmark::DoNotOptimize(handler.s.titleChars);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_BareExpat(benchmark::State& state) {
    bareExpat(state, false);
}

void BM_BareExpatNamespaces(benchmark::State& state) {
    bareExpat(state, true);
}

} // namespace

// The first three rows are layers of the client, from the full parser framework down to the
// platform reader. The last two are expat without and with namespace processing.
BENCHMARK(BM_OVBaseXMLParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OVBaseXMLParserFromUtf16Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReaderAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareExpat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareExpatNamespaces)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
