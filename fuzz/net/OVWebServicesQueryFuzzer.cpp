/*
 * Checks query escaping on fuzz text: escapeQueryText may leave only ASCII letters, digits, the
 * marks -_.~!*'() and %, and buildQuery over one argument whose name and value are both that text
 * must be the two escaped copies plus two characters.
 */
#include "net/OVWebServices.h"
#include "platform/text/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Escaped query text may hold only unreserved characters and %XX escapes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = platform::TextCodec::utf8ToUtf16(
        std::string_view(reinterpret_cast<const char*>(data), size));
    OVAutoPtr<OVString> escaped = OVWebServices::escapeQueryText(OVString::copy(text).get());
    for (char16_t c : escaped->view()) {
        bool letter =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!letter && std::u16string_view(u"-_.~!*'()%").find(c) == std::u16string_view::npos) {
            __builtin_trap();
        }
    }
    auto arguments = OVMake<OVArguments>();
    arguments->add(text, text);
    OVAutoPtr<OVString> query = OVWebServices::buildQuery(arguments.get());
    // For text that escapes to six units, the query must therefore be 2 * 6 + 2 = 14 units long.
    if (query->length() != 2 * escaped->length() + 2) {
        __builtin_trap();
    }
    return 0;
}
