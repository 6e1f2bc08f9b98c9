#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVDictionaryBase.h"
#include "foundation/OVInteger.h"
#include "foundation/OVLog.h"

#include <mutex>
#include <string_view>

// Creates the module loggers and sets their levels.
class OVLogManager {
public:
    static OVLogManager& instance();

    // Creates a logger at the current default level, stores it in *slot and in the table
    // under name, and returns it.
    OVAutoPtr<OVLog> getLogger(std::u16string_view name, OVAutoPtr<OVLog>* slot);

    // The level for loggers created from now on.
    void setDefaultLevel(int32_t level);
    // Gives every existing logger one shared new level.
    void setAllLevels(int32_t level);

    int32_t defaultLevel() const;
    OVAutoPtr<OVLog> loggerNamed(std::u16string_view name) const;

private:
    OVLogManager();

    mutable std::mutex mutex_;
    OVAutoPtr<OVDictionaryBase<OVAutoPtr<OVLog>>> loggers_;
    OVAutoPtr<OVInteger> defaultLevel_;
};
