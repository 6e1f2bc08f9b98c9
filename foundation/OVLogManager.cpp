/*
 * Keeps the table of named loggers and the default level that new loggers start with, all behind
 * one mutex. A logger created by getLogger shares the current default OVInteger object. Changing
 * the default later replaces that object rather than altering loggers that already exist.
 */
#include "foundation/OVLogManager.h"

#include "platform/debug/DebugOutput.h"

OVLogManager::OVLogManager()
    : loggers_(OVMake<OVDictionaryBase<OVAutoPtr<OVLog>>>()),
      defaultLevel_(OVMake<OVInteger>(OVLog::Info)) {}

OVLogManager& OVLogManager::instance() {
    static OVLogManager manager;
    return manager;
}

OVAutoPtr<OVLog> OVLogManager::getLogger(std::u16string_view name, OVAutoPtr<OVLog>* slot) {
    std::lock_guard<std::mutex> lock(mutex_);
    OVAutoPtr<OVString> nameString = OVString::copy(name);
    // Always a new logger: a second call with the same name replaces the table's entry, and the
    // table releases the earlier logger.
    OVAutoPtr<OVLog> logger = OVMake<OVLog>(nameString, defaultLevel_);
    if (slot != nullptr) {
        *slot = logger;
    }
    loggers_->set(name, logger);
    platform::DebugOutput::print(OVString::format("Created logger for %s at level %d\n",
                                                  nameString->utf8().c_str(),
                                                  defaultLevel_->intValue())
                                     ->utf8());
    return logger;
}

void OVLogManager::setDefaultLevel(int32_t level) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultLevel_ = OVMake<OVInteger>(level);
}

void OVLogManager::setAllLevels(int32_t level) {
    std::lock_guard<std::mutex> lock(mutex_);
    OVAutoPtr<OVInteger> shared = OVMake<OVInteger>(level);
    // The manager's lock stays held while each logger takes its own level lock, so the lock order
    // is manager first, then logger.
    loggers_->forEach([&shared](std::u16string_view, const OVAutoPtr<OVLog>& logger) {
        logger->setLevel(shared);
    });
}

int32_t OVLogManager::defaultLevel() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return defaultLevel_->intValue();
}

OVAutoPtr<OVLog> OVLogManager::loggerNamed(std::u16string_view name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Null when no logger has that name.
    return loggers_->valueForKey(name);
}
