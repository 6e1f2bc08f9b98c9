#pragma once

#include <string>

namespace service {

// The HTML pages of the store and the terms of use. Store links talk back to the client
// through the private "http://ovua/..." form: doUpgrade, doCancel and doClose.
class StorePages {
public:
    // The offers page (also used as the embedded HTML text of an offers answer).
    static std::string offers(const std::string& accountId, bool https);
    // The current subscription with its cancel link.
    static std::string subscription(const std::string& accountId, int tier);
    // Shown when there is no subscription to look at.
    static std::string noSubscription();
    static std::string receipt(const std::string& offer);
    static std::string terms();
    // Bytes of the update package for a version.
    static std::string package(const std::string& version);

    static bool knownOffer(const std::string& offer);
};

} // namespace service
