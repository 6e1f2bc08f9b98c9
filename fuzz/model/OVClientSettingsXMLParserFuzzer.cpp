#include "fuzz/model/ModelFuzzing.h"
#include "model/OVClientSettingsXMLParser.h"

namespace {

bool sameFindings(const OVClientSettingsXMLParser& a, const OVClientSettingsXMLParser& b) {
    return a.latest()->equals(b.latest()->view()) && a.mandatory()->equals(b.mandatory()->view()) &&
           a.upgrade()->equals(b.upgrade()->view()) &&
           a.provisionMethod()->equals(b.provisionMethod()->view()) &&
           a.lastError() == b.lastError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string body = modelfuzz::body(data, size);
    // The way the settings answer is read: without its first line.
    std::u16string text(OVClientSettingsXMLParser::afterFirstLine(body));
    OVClientSettingsXMLParser parser;
    if (parser.parse(text.c_str())) {
        modelfuzz::requireEnvelope(parser);
        modelfuzz::require(parser.latest() && parser.mandatory() && parser.upgrade() &&
                           parser.provisionMethod());
    }

    // The answer as text ends at its first NUL. Read from its bytes, the same answer gives
    // exactly what its text gives.
    std::u16string shown(body.c_str());
    OVClientSettingsXMLParser fromText;
    bool textRan =
        fromText.parse(std::u16string(OVClientSettingsXMLParser::afterFirstLine(shown)).c_str());
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bytes = bytes.substr(0, bytes.find('\0'));
    OVClientSettingsXMLParser fromBytes;
    bool bytesRan = fromBytes.parseUtf8(OVClientSettingsXMLParser::afterFirstLine(bytes));
    modelfuzz::require(textRan == bytesRan);
    modelfuzz::require(!textRan || sameFindings(fromText, fromBytes));
    return 0;
}
