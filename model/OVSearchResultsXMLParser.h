#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVBaseXMLParser.h"
#include "model/OVSearchResultsItem.h"

#include <cstddef>
#include <cstdint>

// Reads search results: the direct children "artist", "song" and "station" of the root
// "results", in document order. The result array is made by the constructor: one parser
// object reads one response.
//
// At most kMaxResults items are kept; a real answer holds a few dozen, and the cap keeps
// a hostile document of tiny elements from costing far more memory than its own size.
class OVSearchResultsXMLParser : public OVBaseXMLParser {
public:
    static constexpr size_t kMaxResults = 10000;

    OVSearchResultsXMLParser();

    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

    OVAutoPtr<OVSearchResultsArray> results() const { return results_; }

private:
    void readItem(const char* localName, size_t localNameLength, const OVXMLAttributes& attributes);

    int32_t depth_ = 0;
    bool insideResults_ = false;
    int32_t resultsDepth_ = -1;
    OVAutoPtr<OVSearchResultsArray> results_;
};
