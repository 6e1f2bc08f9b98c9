#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVBaseXMLParser.h"
#include "model/OVStorePagesResponse.h"
#include "model/OVStoreResponse.h"

#include <cstdint>
#include <string_view>

// The shape the store's answers share: a root element of the answer's own name with a
// "code" attribute, and children directly under it ("error" always; "credentials",
// "embed-browser" and "external-browser" for answers that lead on to store pages). The
// same names anywhere else are ignored. These answers have no "Response" envelope.
//
// The model is made by the constructor: one parser object reads one response.
class OVStoreResponseXMLParser : public OVBaseXMLParser {
public:
    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

protected:
    // pages is the same object as response when the answer carries page addresses, null
    // when it carries only a code and an error.
    OVStoreResponseXMLParser(std::string_view rootName, OVStoreResponse* response,
                             OVStorePagesResponse* pages);

private:
    enum class Field { None, Error, EmbedBrowser };

    void startChild(const char* localName, size_t localNameLength,
                    const OVXMLAttributes& attributes);

    std::string_view rootName_;
    // Non-owning: the derived parser holds the model.
    OVStoreResponse* response_;
    OVStorePagesResponse* pages_;
    int32_t depth_ = 0;
    bool insideRoot_ = false;
    // Which element the text being collected belongs to.
    Field collecting_ = Field::None;
};
