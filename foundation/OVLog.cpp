/*
 * Formats and emits one logger's lines: each message is checked against an atomic copy of the
 * level, built into one timestamped line, converted to UTF-8 once, then sent to the debug console
 * and, when a file is set, appended to it. The level is kept twice: as the shared OVInteger object
 * under a mutex, and as a plain atomic number for the quick check.
 */
#include "foundation/OVLog.h"

#include "foundation/OVLogFile.h"
#include "platform/debug/DebugOutput.h"
#include "platform/text/TextCodec.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

const char16_t* const kLevelNames[] = {u"error", u"warn", u"info", u"debug"};

} // namespace

// A null level object starts the logger at Info (2); every logger starts out writing to the shared
// log file.
OVLog::OVLog(OVAutoPtr<OVString> name, OVAutoPtr<OVInteger> level)
    : name_(std::move(name)), level_(std::move(level)),
      levelValue_(level_ ? level_->intValue() : Info), file_(&OVLogFile::shared()) {}

OVAutoPtr<OVInteger> OVLog::level() const {
    std::lock_guard<std::mutex> lock(levelMutex_);
    return level_;
}

void OVLog::setLevel(OVAutoPtr<OVInteger> level) {
    std::lock_guard<std::mutex> lock(levelMutex_);
    levelValue_.store(level ? level->intValue() : Info, std::memory_order_relaxed);
    level_ = std::move(level);
}

std::u16string OVLog::formatLine(int32_t level, std::u16string_view loggerName,
                                 std::u16string_view message) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Milliseconds past the whole second, e.g. an epoch time ending in 12345 ms gives 345.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));

    std::u16string line = platform::TextCodec::utf8ToUtf16(stamp);
    line += u' ';
    // Levels outside 0..3 are named "debug"; e.g. level 1 reads "warn", level 7 reads "debug".
    line += (level >= Error && level <= Debug) ? kLevelNames[level] : u"debug";
    line += u": ";
    line += loggerName;
    line += u" (THREAD) ";
    line += message;
    line += u'\n';
    return line;
}

void OVLog::write(int32_t level, OVAutoPtr<OVString> message) {
    writeText(level, OVString::viewOf(message.get()));
}

void OVLog::writeText(int32_t level, std::u16string_view message) {
    // The check comes before any formatting, so a disabled level costs one atomic load.
    if (!isEnabled(level)) {
        return;
    }
    const std::string line =
        platform::TextCodec::utf16ToUtf8(formatLine(level, OVString::viewOf(name_.get()), message));
    platform::DebugOutput::print(line);
    if (OVLogFile* file = file_.load(std::memory_order_relaxed)) {
        file->append(line);
    }
}
