#include "playback/CommManagerWrapper.h"

#include "foundation/OVModuleLoggers.h"
#include "platform/device/WirelessSwitch.h"

#include <string>

CommManagerWrapper* CommManagerWrapper::instance() {
    // Created on first use rather than before main: finding the switch talks to the
    // system bus and logs, neither of which belongs in static initialisation.
    static CommManagerWrapper shared;
    return &shared;
}

CommManagerWrapper::CommManagerWrapper() {
    std::string reason;
    library_ = platform::WirelessSwitch::load(&reason);
    if (library_ == nullptr) {
        if (gLogPhone) {
            gLogPhone->error(u"Failed to initialize CommManagerDll.dll");
        }
        return;
    }
    if (gLogPhone) {
        gLogPhone->info(u"Initialized CommManagerDll.dll");
    }
    hasGet_ = library_->canRead();
    hasSet_ = library_->canWrite();
    // A switch that can only be read, or only be written, is no use to the store flows,
    // which turn the radio off and expect to turn it on again: it is left disabled.
    if (!hasGet_ && gLogPhone) {
        gLogPhone->error(u"Unable to find GetWLAN function.");
    } else if (!hasSet_ && gLogPhone) {
        gLogPhone->error(u"Unable to find SetWLAN function.");
    }
    if (!hasGet_ || !hasSet_) {
        hasGet_ = false;
        hasSet_ = false;
    }
}

CommManagerWrapper::~CommManagerWrapper() = default;

bool CommManagerWrapper::getWLAN() {
    if (library_ == nullptr || !hasGet_) {
        return false;
    }
    return library_->wirelessEnabled().value_or(false);
}

void CommManagerWrapper::setWLAN(bool on) {
    if (library_ != nullptr && hasSet_) {
        library_->setWirelessEnabled(on);
    }
}
