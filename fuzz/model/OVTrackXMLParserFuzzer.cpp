/*
 * Parses fuzz bytes as a track response; after a successful parse both the next and the on-deck
 * track must be present.
 */
#include "fuzz/model/ModelFuzzing.h"
#include "model/OVTrackXMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = modelfuzz::body(data, size);
    OVTrackXMLParser parser;
    if (!parser.parse(text.c_str())) {
        return 0;
    }
    modelfuzz::requireEnvelope(parser);
    for (const OVAutoPtr<OVTrack>& track : {parser.nextTrack(), parser.onDeckTrack()}) {
        modelfuzz::require(static_cast<bool>(track));
        // A kept length text always agrees with the number read from it.
        if (track->tlen()) {
            modelfuzz::require(track->trackLength() ==
                               OVBaseXMLParser::intValueOf(track->tlen().get()));
        }
        (void)OVString::viewOf(track->URL().get());
    }
    return 0;
}
