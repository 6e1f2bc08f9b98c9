#include "fuzz/model/ModelFuzzing.h"
#include "model/OVClientSettingsXMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string body = modelfuzz::body(data, size);
    // The way the settings answer is read: without its first line.
    std::u16string text(OVClientSettingsXMLParser::afterFirstLine(body));
    OVClientSettingsXMLParser parser;
    if (!parser.parse(text.c_str())) {
        return 0;
    }
    modelfuzz::requireEnvelope(parser);
    modelfuzz::require(parser.latest() && parser.mandatory() && parser.upgrade() &&
                       parser.provisionMethod());
    return 0;
}
