/*
 * Recognises links on the private host, splits each into a command name and key/value parameters,
 * and turns the commands it knows into notifications posted to the default notification center.
 * Both canHandle and handle run the same parse, so a link either passes both or neither. Only
 * handle then acts on "doClose", "doUpgrade" and "doCancel"; for the last two the "otaOnly" and
 * "useHttps" parameters become switches, and all other pairs are joined back into a query string
 * carried by an OVUpgradeParams object.
 */
#include "ui/OVOVUAProtocolHandler.h"

#include "foundation/OVInteger.h"
#include "foundation/OVKeyValuePair.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "resources/OVCommand.h"
#include "ui/OVUpgradeParams.h"

#include <string_view>

namespace {

// Case-sensitive, and only this scheme: the store's pages are written so.
constexpr std::u16string_view kPrefix = u"http://ovua/";

std::u16string_view textOf(const OVObject* object) {
    return OVString::viewOf(dynamic_cast<const OVString*>(object));
}

} // namespace

OVOVUAProtocolHandler* OVOVUAProtocolHandler::sharedHandler() {
    // One reference is kept for the life of the process.
    static OVAutoPtr<OVOVUAProtocolHandler> handler = OVMake<OVOVUAProtocolHandler>();
    return handler.get();
}

bool OVOVUAProtocolHandler::parse(const OVString* url, OVAutoPtr<OVString>& command,
                                  OVAutoPtr<OVArguments>& parameters) {
    std::u16string_view text = OVString::viewOf(url);
    // substr with position 0 clips to the text's length, so a url shorter than the prefix simply
    // compares unequal.
    if (text.substr(0, kPrefix.size()) != kPrefix) {
        return false;
    }
    text.remove_prefix(kPrefix.size());
    auto list = OVMake<OVArguments>();
    size_t question = text.find(u'?');
    std::u16string_view name = text.substr(0, question);
    if (question != std::u16string_view::npos) {
        std::u16string_view rest = text.substr(question + 1);
        // Each '&'-separated item must contain '='; the value is everything after the first '=',
        // so "a=b=c" gives key "a" and value "b=c". An empty query ("doUpgrade?") or a trailing
        // '&' leaves an empty item with no '=', which fails the whole parse.
        while (true) {
            size_t amp = rest.find(u'&');
            std::u16string_view item = rest.substr(0, amp);
            size_t eq = item.find(u'=');
            if (eq == std::u16string_view::npos) {
                return false;
            }
            list->add(item.substr(0, eq), item.substr(eq + 1));
            if (amp == std::u16string_view::npos) {
                break;
            }
            rest.remove_prefix(amp + 1);
        }
    }
    // The outputs are assigned only on success, so a failed parse leaves command and parameters as
    // the caller passed them.
    command = OVString::copy(name);
    parameters = list;
    return true;
}

bool OVOVUAProtocolHandler::canHandle(const OVString* url) {
    OVAutoPtr<OVString> command;
    OVAutoPtr<OVArguments> parameters;
    return parse(url, command, parameters);
}

bool OVOVUAProtocolHandler::handle(const OVString* url) {
    OVAutoPtr<OVString> command;
    OVAutoPtr<OVArguments> parameters;
    if (!parse(url, command, parameters)) {
        return false;
    }
    std::u16string_view name = command->view();
    if (name == u"doClose") {
        close();
        return true;
    }
    // Any other command name is reported as not handled, even though canHandle accepted the link.
    if (name != u"doUpgrade" && name != u"doCancel") {
        return false;
    }
    bool otaOnly = false;
    bool useHttps = false;
    std::u16string query;
    // Pairs keep their order and their values are copied as written. For example,
    // "doCancel?id=7&useHttps=1&lang=en" builds the query "id=7&lang=en" because the switch keys
    // are never added to it. A repeated switch key keeps its last value.
    for (const OVAutoPtr<OVKeyValuePair>& pair : *parameters) {
        std::u16string_view key = textOf(pair->key.get());
        auto* value = dynamic_cast<OVString*>(pair->value.get());
        if (key == u"otaOnly") {
            otaOnly = OVString::intValueOf(value) != 0;
        } else if (key == u"useHttps") {
            useHttps = OVString::intValueOf(value) != 0;
        } else {
            if (!query.empty()) {
                query.push_back(u'&');
            }
            query.append(key);
            query.push_back(u'=');
            query.append(OVString::viewOf(value));
        }
    }
    // The query is an empty string when the page sent only switch keys or no parameters.
    OVAutoPtr<OVString> text = OVString::copy(query);
    if (name == u"doUpgrade") {
        upgrade(text.get(), otaOnly, useHttps);
    } else {
        cancel(text.get(), otaOnly, useHttps);
    }
    return true;
}

void OVOVUAProtocolHandler::close() {
    OVNotificationCenter::defaultCenter()->postNotification(
        OVNotificationId::UICommand, OVMake<OVInteger>(OVCommand::Back).get());
}

void OVOVUAProtocolHandler::upgrade(const OVString* parameters, bool otaOnly, bool useHttps) {
    // The query text is copied into a new string owned by the posted object; the last argument is
    // isCancel, false here and true in cancel.
    auto params = OVMake<OVUpgradeParams>(OVString::copy(OVString::viewOf(parameters)), otaOnly,
                                          useHttps, false);
    OVNotificationCenter::defaultCenter()->postNotification(OVNotificationId::DoUpgrade,
                                                            params.get());
}

void OVOVUAProtocolHandler::cancel(const OVString* parameters, bool otaOnly, bool useHttps) {
    auto params = OVMake<OVUpgradeParams>(OVString::copy(OVString::viewOf(parameters)), otaOnly,
                                          useHttps, true);
    OVNotificationCenter::defaultCenter()->postNotification(OVNotificationId::DoUpgrade,
                                                            params.get());
}
