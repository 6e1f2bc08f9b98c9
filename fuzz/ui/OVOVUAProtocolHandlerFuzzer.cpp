#include "foundation/OVArguments.h"
#include "foundation/OVKeyValuePair.h"
#include "foundation/OVString.h"
#include "ui/OVOVUAProtocolHandler.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

// A private link comes from a web page: any text must be either refused or split so that
// joining the pieces again gives the link back, character for character.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes are taken as they come, widened one by one: the splitting only looks at
    // ASCII separators, and every other unit must pass through untouched.
    std::u16string text(data, data + size);
    // Texts end at their first NUL, as the link reaches the handler.
    text.resize(std::min(text.size(), text.find(u'\0')));
    OVAutoPtr<OVString> url = OVString::copy(text);
    OVAutoPtr<OVString> command;
    OVAutoPtr<OVArguments> parameters;
    bool recognised = OVOVUAProtocolHandler::parse(url.get(), command, parameters);
    if (recognised != OVOVUAProtocolHandler::sharedHandler()->canHandle(url.get())) {
        std::abort();
    }
    if (!recognised) {
        return 0;
    }
    std::u16string joined = u"http://ovua/" + std::u16string(command->view());
    const char16_t* separator = u"?";
    for (const auto& pair : *parameters) {
        auto key = pair->key.dynamicCast<OVString>();
        auto value = pair->value.dynamicCast<OVString>();
        if (!key || !value || key->view().find(u'=') != std::u16string_view::npos ||
            key->view().find(u'&') != std::u16string_view::npos ||
            value->view().find(u'&') != std::u16string_view::npos) {
            std::abort();
        }
        joined += separator;
        joined += key->view();
        joined += u'=';
        joined += value->view();
        separator = u"&";
    }
    if (joined != text) {
        std::abort();
    }
    return 0;
}
