// Text from the network reaches the client as arbitrary bytes: conversion must always
// give well-formed text, and text that came in valid must come back unchanged.
#include "platform/text/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string wide = platform::TextCodec::utf8ToUtf16(bytes);
    std::string narrow = platform::TextCodec::utf16ToUtf8(wide);
    // The converted text is valid, so a second round trip is exact.
    if (platform::TextCodec::utf8ToUtf16(narrow) != wide) {
        std::abort();
    }
    // The in-place decoder gives exactly the conversion, and text it calls plain survives a
    // round trip untouched.
    std::u16string appended;
    platform::TextCodec::appendUtf8AsUtf16(bytes, appended);
    if (appended != wide) {
        std::abort();
    }
    if (platform::TextCodec::isPlainUtf8(bytes) && narrow != bytes) {
        std::abort();
    }
    // Reading raw bytes as UTF-16 exercises lone surrogates.
    std::u16string_view units(reinterpret_cast<const char16_t*>(data), size / 2);
    std::string fromUnits = platform::TextCodec::utf16ToUtf8(units);
    if (platform::TextCodec::utf16ToUtf8(platform::TextCodec::utf8ToUtf16(fromUnits)) !=
        fromUnits) {
        std::abort();
    }
    return 0;
}
