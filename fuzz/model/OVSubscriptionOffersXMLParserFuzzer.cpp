/*
 * Parses fuzz bytes as a subscription-offers response; success must give a response that carries
 * an error object.
 */
#include "fuzz/model/ModelFuzzing.h"
#include "model/OVSubscriptionOffersXMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = modelfuzz::body(data, size);
    OVSubscriptionOffersXMLParser parser;
    if (!parser.parse(text.c_str())) {
        return 0;
    }
    modelfuzz::requireEnvelope(parser);
    auto response = parser.subscriptionOffers();
    modelfuzz::require(response && response->error());
    int32_t location = response->error()->iconLocation();
    // The icon location read from that error must lie in 0 to 4.
    modelfuzz::require(location >= 0 && location <= 4);
    return 0;
}
