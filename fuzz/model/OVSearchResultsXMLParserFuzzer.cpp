/*
 * Parses fuzz bytes as a search-results response; a successful parse must give the envelope and a
 * results array no longer than kMaxResults.
 */
#include "fuzz/model/ModelFuzzing.h"
#include "model/OVSearchResultsXMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = modelfuzz::body(data, size);
    OVSearchResultsXMLParser parser;
    if (!parser.parse(text.c_str())) {
        return 0;
    }
    modelfuzz::requireEnvelope(parser);
    OVAutoPtr<OVSearchResultsArray> results = parser.results();
    modelfuzz::require(results && results->count() <= OVSearchResultsXMLParser::kMaxResults);
    for (const OVAutoPtr<OVSearchResultsItem>& item : *results) {
        int type = item->itemType();
        // Each item's type must be 0, 1 or 2; any other value stops the run.
        modelfuzz::require(type >= 0 && type <= 2);
    }
    return 0;
}
