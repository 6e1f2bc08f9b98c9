/*
 * Parses fuzz bytes as a sign-up response and, when the parse succeeds, requires only the four
 * non-null envelope strings.
 */
#include "fuzz/model/ModelFuzzing.h"
#include "model/OVSignUpXMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = modelfuzz::body(data, size);
    OVSignUpXMLParser parser;
    if (!parser.parse(text.c_str())) {
        return 0;
    }
    modelfuzz::requireEnvelope(parser);
    return 0;
}
