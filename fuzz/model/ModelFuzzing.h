#pragma once

#include "model/OVBaseXMLParser.h"
#include "model/OVTierSource.h"
#include "platform/text/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Shared by the response-parser fuzz targets: the input bytes become the UTF-16 body the
// connection layer would hand over, and a broken promise of a parser stops the run.
namespace modelfuzz {

inline std::u16string body(const uint8_t* data, size_t size) {
    return platform::TextCodec::utf8ToUtf16(
        std::string_view(reinterpret_cast<const char*>(data), size));
}

inline void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// After any parse the envelope is four strings, never null.
inline void requireEnvelope(const OVBaseXMLParser& parser) {
    require(parser.status() && parser.code() && parser.msg() && parser.stime());
    (void)OVBaseXMLParser::intValueOf(parser.code().get());
}

// A tier chosen by the input, so that both sides of the premium-slider rule are reached.
class InputTier : public OVTierSource {
public:
    InputTier(const uint8_t* data, size_t size) : tier_(size > 0 && (data[0] & 1) ? 5 : 1) {}
    int32_t tier() const override { return tier_; }

private:
    int32_t tier_;
};

} // namespace modelfuzz
