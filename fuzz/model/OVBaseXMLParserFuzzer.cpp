#include "model/OVBaseXMLParser.h"
#include "platform/text/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Collects the text of every element, the way response parsers do, so that the text
// gathering and its resets on nested tags are exercised too.
class CollectingParser : public OVBaseXMLParser {
public:
    size_t total = 0;
    void startElement(const char* uri, size_t uriLength, const char* local, size_t localLength,
                      const char* qname, size_t qnameLength,
                      const OVXMLAttributes& attributes) override {
        collectText_ = true;
        if (OVAutoPtr<OVString> value = attributes.valueOf("id")) {
            total += value->length();
        }
        OVBaseXMLParser::startElement(uri, uriLength, local, localLength, qname, qnameLength,
                                      attributes);
    }
    void endElement(const char* uri, size_t uriLength, const char* local, size_t localLength,
                    const char* qname, size_t qnameLength) override {
        if (OVAutoPtr<OVString> text = currentText()) {
            total += text->length();
        }
        collectText_ = (localLength % 2) == 0;
        OVBaseXMLParser::endElement(uri, uriLength, local, localLength, qname, qnameLength);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = platform::TextCodec::utf8ToUtf16(
        std::string_view(reinterpret_cast<const char*>(data), size));
    CollectingParser parser;
    if (!parser.parse(text.c_str())) {
        return 0;
    }
    // The envelope is never null after a parse.
    if (!parser.status() || !parser.code() || !parser.msg() || !parser.stime()) {
        __builtin_trap();
    }
    (void)OVBaseXMLParser::intValueOf(parser.code().get());

    // The body read as bytes gives exactly what its text gives.
    CollectingParser fromBytes;
    if (!fromBytes.parseUtf8(std::string_view(reinterpret_cast<const char*>(data), size)) ||
        fromBytes.total != parser.total || fromBytes.lastError() != parser.lastError() ||
        !fromBytes.status()->equals(parser.status()->view()) ||
        !fromBytes.code()->equals(parser.code()->view()) ||
        !fromBytes.msg()->equals(parser.msg()->view()) ||
        !fromBytes.stime()->equals(parser.stime()->view())) {
        __builtin_trap();
    }
    return 0;
}
