#pragma once

#include "platform/xml/XmlHandler.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A streaming (SAX-style) reader over a whole document held in memory.
//
// The documents come from the network, so the reader is strict about what it accepts:
// a document type declaration stops the parse (no internal or external entities, hence
// no entity expansion at all), and so does nesting deeper than the depth limit. The text
// is always read as UTF-8, whatever its XML declaration says: callers hand over text they
// have already decoded.
class XmlReader {
public:
    static constexpr size_t kDefaultMaxDepth = 256;

    struct Result {
        // False only when the reader could not be created; the handler saw nothing.
        bool ran = false;
        // True when the whole document was read without error.
        bool wellFormed = false;
        std::string error;
        size_t line = 0;
        size_t column = 0;
    };

    explicit XmlReader(size_t maxDepth = kDefaultMaxDepth) : maxDepth_(maxDepth) {}

    // Delivers the events of document to handler up to the end or the first error; the
    // events before an error have been delivered and stay delivered.
    Result parse(std::string_view document, XmlHandler& handler) const;

private:
    size_t maxDepth_;
};

} // namespace platform
