/*
 * Parses fuzz bytes as an artist-info response; a successful parse must leave the four envelope
 * strings and a non-null artist info.
 */
#include "fuzz/model/ModelFuzzing.h"
#include "model/OVArtistInfoXMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = modelfuzz::body(data, size);
    OVArtistInfoXMLParser parser;
    if (!parser.parse(text.c_str())) {
        return 0;
    }
    modelfuzz::requireEnvelope(parser);
    modelfuzz::require(static_cast<bool>(parser.artistInfo()));
    return 0;
}
