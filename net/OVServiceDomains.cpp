/*
 * Keeps the service's base domain and the www, store, images and m hosts made by prefixing it;
 * setDomain recomputes all four. The shared instance is set up once: it is built with the default
 * domain, then given the first properties file that opens, then registered as device identity's
 * source of phone number and carrier. Property text is split into key and value lines, and only
 * three keys have any effect.
 */
#include "net/OVServiceDomains.h"

#include "foundation/OVDeviceIdentity.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"

#include <algorithm>
#include <fstream>
#include <optional>

namespace {

// Only space and tab are blanks; any other whitespace stays part of a key or value.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

bool OVServiceDomains::isServiceHost(std::u16string_view host) const {
    auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    // Letter case is folded for A-Z only, so "STORE.example.com" matches a store host
    // "store.example.com", while other letters must match exactly.
    for (const OVAutoPtr<OVString>& known : {wwwHost_, storeHost_, imagesHost_, mobileHost_}) {
        std::u16string_view name = OVString::viewOf(known.get());
        if (!name.empty() && name.size() == host.size() &&
            std::equal(name.begin(), name.end(), host.begin(),
                       [&](char16_t a, char16_t b) { return lower(a) == lower(b); })) {
            return true;
        }
    }
    return false;
}

OVServiceDomains* OVServiceDomains::sharedDomains() {
    // The lambda runs only once, under the language's guarded static initialisation. The reader it
    // installs calls sharedDomains only when it is invoked later, and by then it gets the finished
    // object.
    static OVServiceDomains* shared = [] {
        static OVServiceDomains domains;
        domains.readPropertiesFile();
        installPropertyReader();
        return &domains;
    }();
    return shared;
}

OVServiceDomains::OVServiceDomains()
    : domain_(OVString::copy(u"")), phoneNumber_(OVString::copy(u"")),
      carrier_(OVString::copy(u"")), wwwPrefix_(OVString::copy(u"www.")),
      storePrefix_(OVString::copy(u"store.")), imagesPrefix_(OVString::copy(u"images.")),
      mobilePrefix_(OVString::copy(u"m.")) {
    // This runs in the body, so every prefix member is already set when setDomain builds the hosts
    // from them.
    setDomain(OVString::fromNarrow(ORVELLA_DEFAULT_DOMAIN).get());
}

void OVServiceDomains::setDomain(const OVString* domain) {
    domain_ = OVString::copy(OVString::viewOf(domain));
    wwwHost_ = OVString::concat({wwwPrefix_.get(), domain_.get()});
    storeHost_ = OVString::concat({storePrefix_.get(), domain_.get()});
    imagesHost_ = OVString::concat({imagesPrefix_.get(), domain_.get()});
    mobileHost_ = OVString::concat({mobilePrefix_.get(), domain_.get()});
}

bool OVServiceDomains::readPropertiesFile() {
    for (const char* name : {"\\orvella.properties", "\\My Documents\\orvella.properties"}) {
        std::filesystem::path path = platform::DeviceRoot::resolve(name);
        // The stream only checks whether the file opens; the contents come from File::readAll,
        // capped at kMaxPropertiesBytes.
        std::ifstream probe(path);
        if (!probe.is_open()) {
            continue;
        }
        probe.close();
        // The first file that opens is the one: when it cannot be read, the other one is
        // not tried.
        std::optional<std::string> text = platform::File::readAll(path, kMaxPropertiesBytes);
        if (!text) {
            return false;
        }
        applyProperties(*text);
        return true;
    }
    return false;
}

void OVServiceDomains::applyProperties(std::string_view text) {
    // This is set as soon as any text is applied, even text with no usable line.
    usingPropertiesFile_ = true;
    // The text ends at a NUL byte, as a C string would.
    text = text.substr(0, text.find('\0'));
    size_t at = 0;
    for (;;) {
        // Blanks and empty lines are skipped, so at always starts on the first visible character
        // of a line.
        while (at < text.size() && (isBlank(text[at]) || isLineEnd(text[at]))) {
            ++at;
        }
        if (at >= text.size()) {
            return;
        }
        size_t lineEnd = at;
        while (lineEnd < text.size() && !isLineEnd(text[lineEnd])) {
            ++lineEnd;
        }
        std::string_view line = text.substr(at, lineEnd - at);
        at = lineEnd;

        size_t equals = line.find('=');
        // Lines with no '=', or with '=' as their first character, are skipped.
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        size_t keyEnd = 0;
        // The key stops at the first blank or '=': "domain x = y" has the key "domain" and the
        // value "y", so it sets the domain to y.
        while (keyEnd < line.size() && !isBlank(line[keyEnd]) && line[keyEnd] != '=') {
            ++keyEnd;
        }
        std::string_view key = line.substr(0, keyEnd);
        size_t valueStart = equals + 1;
        while (valueStart < line.size() && isBlank(line[valueStart])) {
            ++valueStart;
        }
        size_t valueEnd = valueStart;
        // The value stops at the first blank, so "carrier = Big Net" stores only "Big".
        while (valueEnd < line.size() && !isBlank(line[valueEnd])) {
            ++valueEnd;
        }
        std::string_view value = line.substr(valueStart, valueEnd - valueStart);
        // An empty key or value, as in "domain =", leaves the setting as it was.
        if (key.empty() || value.empty()) {
            continue;
        }
        // Unknown keys are ignored. A repeated key is applied again each time, so the last line
        // wins.
        if (key == "domain") {
            setDomain(OVString::fromNarrow(value).get());
        } else if (key == "phonenumber") {
            phoneNumber_ = OVString::fromNarrow(value);
        } else if (key == "carrier") {
            carrier_ = OVString::fromNarrow(value);
        }
    }
}

void OVServiceDomains::installPropertyReader() {
    // Keys other than these two get an empty string.
    OVDeviceIdentity::setPropertyReader([](std::u16string_view key) -> std::u16string {
        OVServiceDomains* domains = sharedDomains();
        if (key == u"phonenumber") {
            return std::u16string(OVString::viewOf(domains->phoneNumber().get()));
        }
        if (key == u"carrier") {
            return std::u16string(OVString::viewOf(domains->carrier().get()));
        }
        return {};
    });
}
