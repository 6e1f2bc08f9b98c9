#pragma once

#include <string>

namespace platform {

// The handset's own phone number, asked of ModemManager over the system bus. Empty when
// there is no system bus, no ModemManager, no modem or no number; never blocks for long.
class ModemNumbers {
public:
    static std::string ownNumber();
};

} // namespace platform
