#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "platform/text/TextCodec.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// Helpers shared by the model tests: fixture documents from tests/model/fixtures, and
// strings shown so that a null string differs from an empty one.
namespace modeltest {

inline std::string fixtureBytes(const std::string& relativePath) {
    std::ifstream in(std::string(ORVELLA_MODEL_FIXTURES) + "/" + relativePath, std::ios::binary);
    if (!in) {
        throw std::runtime_error("missing fixture " + relativePath);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The fixture as the connection layer hands a body over: UTF-16.
inline std::u16string fixture(const std::string& relativePath) {
    return platform::TextCodec::utf8ToUtf16(fixtureBytes(relativePath));
}

inline std::u16string widen(const std::string& utf8) {
    return platform::TextCodec::utf8ToUtf16(utf8);
}

inline std::string utf8(const OVAutoPtr<OVString>& text) {
    return text ? text->utf8() : "<null>";
}

} // namespace modeltest
