#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"

#include <string_view>

// The service's base domain and the four hosts derived from it. The domain starts as the
// build's default domain and can be replaced by the "domain" line of the properties file,
// which also supplies the phone number and carrier that device identity reports.
class OVServiceDomains {
public:
    // The process's domains: created on first use, given the default domain and then
    // fed from the properties file, exactly once. Also makes device identity read its
    // "phonenumber" and "carrier" from here.
    static OVServiceDomains* sharedDomains();

    // An object with the default domain and nothing read yet (tests).
    OVServiceDomains();

    void setDomain(const OVString* domain);

    OVAutoPtr<OVString> domain() const { return domain_; }
    OVAutoPtr<OVString> wwwHost() const { return wwwHost_; }
    OVAutoPtr<OVString> storeHost() const { return storeHost_; }
    OVAutoPtr<OVString> imagesHost() const { return imagesHost_; }
    OVAutoPtr<OVString> mobileHost() const { return mobileHost_; }
    bool usingPropertiesFile() const { return usingPropertiesFile_; }
    // Whether host is one of the four hosts (letter case aside).
    bool isServiceHost(std::u16string_view host) const;
    OVAutoPtr<OVString> phoneNumber() const { return phoneNumber_; }
    OVAutoPtr<OVString> carrier() const { return carrier_; }

    // Reads the properties file under the device root: "\orvella.properties", or when
    // that cannot be opened, the one in "\My Documents". False when neither was read.
    bool readPropertiesFile();

    // Applies the lines of a properties text: "key = value" lines whose key is "domain",
    // "phonenumber" or "carrier". Marks the properties file as used.
    void applyProperties(std::string_view text);

    // Installs the device-identity hook that reads "phonenumber" and "carrier" from the
    // shared domains.
    static void installPropertyReader();

    // The largest properties file read; anything after it is ignored.
    static constexpr size_t kMaxPropertiesBytes = 1u << 20;

private:
    OVAutoPtr<OVString> domain_;
    OVAutoPtr<OVString> wwwHost_;
    OVAutoPtr<OVString> storeHost_;
    OVAutoPtr<OVString> imagesHost_;
    OVAutoPtr<OVString> mobileHost_;
    bool usingPropertiesFile_ = false;
    OVAutoPtr<OVString> phoneNumber_;
    OVAutoPtr<OVString> carrier_;
    const OVAutoPtr<OVString> wwwPrefix_;
    const OVAutoPtr<OVString> storePrefix_;
    const OVAutoPtr<OVString> imagesPrefix_;
    const OVAutoPtr<OVString> mobilePrefix_;
};
