#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVInteger.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

class OVLogFile;

// One module's logger. A message of level L is written when the logger's level is at
// least L: 0 "error", 1 "warn", 2 "info", 3 "debug".
class OVLog : public OVObject {
public:
    enum Level : int32_t { Error = 0, Warn = 1, Info = 2, Debug = 3 };

    OVLog(OVAutoPtr<OVString> name, OVAutoPtr<OVInteger> level);

    // Each takes the message, writes it when the level allows, and releases it.
    void error(OVAutoPtr<OVString> message) { write(Error, std::move(message)); }
    void warn(OVAutoPtr<OVString> message) { write(Warn, std::move(message)); }
    void info(OVAutoPtr<OVString> message) { write(Info, std::move(message)); }
    void debug(OVAutoPtr<OVString> message) { write(Debug, std::move(message)); }

    // The same for literal text.
    void error(std::u16string_view message) { writeText(Error, message); }
    void warn(std::u16string_view message) { writeText(Warn, message); }
    void info(std::u16string_view message) { writeText(Info, message); }
    void debug(std::u16string_view message) { writeText(Debug, message); }

    bool isEnabled(int32_t level) const {
        return levelValue_.load(std::memory_order_relaxed) >= level;
    }

    OVAutoPtr<OVString> name() const { return name_; }
    OVAutoPtr<OVInteger> level() const;
    void setLevel(OVAutoPtr<OVInteger> level);

    // Where lines go; the process's log file unless a test points a logger elsewhere.
    void setFile(OVLogFile* file) { file_.store(file, std::memory_order_relaxed); }

    // The line as written: timestamp, level name, logger name, " (THREAD) ", message.
    static std::u16string formatLine(int32_t level, std::u16string_view loggerName,
                                     std::u16string_view message);

private:
    void write(int32_t level, OVAutoPtr<OVString> message);
    void writeText(int32_t level, std::u16string_view message);

    const OVAutoPtr<OVString> name_;
    mutable std::mutex levelMutex_;
    OVAutoPtr<OVInteger> level_;
    // A copy of the level read without a lock: worker threads log while the main thread
    // may be changing every logger's level.
    std::atomic<int32_t> levelValue_;
    std::atomic<OVLogFile*> file_;
};
