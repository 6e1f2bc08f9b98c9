/*
 * Helpers shared by the playback tests. LogCapture points chosen OVLog loggers at a new temporary
 * file at debug level and rereads that file on each query. PlaybackNotifications observes four ids
 * on the default OVNotificationCenter and tallies what is delivered to it. Both register in their
 * constructor and undo it in their destructor, so each object's lifetime bounds what it records.
 * Notifications count only once the center dispatches them, which is why reset dispatches pending
 * ones before clearing.
 */
#pragma once

#include "foundation/OVInteger.h"
#include "foundation/OVLog.h"
#include "foundation/OVLogFile.h"
#include "foundation/OVString.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationDelegate.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Sends the given loggers to a private file at debug level, and reads their lines back.
class LogCapture {
public:
    // Two captures in one process get distinct files because the name adds a per-process counter
    // to the pid; the remove clears a stale file of the same name.
    LogCapture(std::initializer_list<OVLog*> loggers) : loggers_(loggers) {
        path_ = std::filesystem::temp_directory_path() /
                ("orvella-playback-log-" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter()++) + ".log");
        std::filesystem::remove(path_);
        // The capture owns the OVLogFile and the loggers only get its raw pointer, so they must be
        // pointed elsewhere before it is released.
        file_ = std::make_unique<OVLogFile>(path_);
        for (OVLog* log : loggers_) {
            log->setFile(file_.get());
            log->setLevel(OVMake<OVInteger>(OVLog::Debug));
        }
    }
    // The loggers are pointed back to the shared file before file_ is reset; the other order would
    // leave them holding a freed file.
    ~LogCapture() {
        for (OVLog* log : loggers_) {
            log->setFile(&OVLogFile::shared());
        }
        file_.reset();
        std::filesystem::remove(path_);
    }

    // The file is reopened on each call, so the result holds everything written up to now, and a
    // missing file gives an empty vector.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }
    // Whether a line ends with "<level>: <logger> (THREAD) <message>".
    bool has(const std::string& level, const std::string& logger,
             const std::string& message) const {
        // For example, has("W", "L", "m") matches any line ending in "W: L (THREAD) m", whatever
        // comes before it.
        const std::string tail = level + ": " + logger + " (THREAD) " + message;
        for (const std::string& line : lines()) {
            // Comparing sizes first keeps the start offset from wrapping below zero on short
            // lines.
            if (line.size() >= tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
                return true;
            }
        }
        return false;
    }
    // Unlike has, this matches the text anywhere in a line.
    size_t countContaining(const std::string& text) const {
        const auto all = lines();
        return std::count_if(all.begin(), all.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        });
    }

private:
    // A function-local static gives all captures one counter without an out-of-class definition.
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::vector<OVLog*> loggers_;
    std::filesystem::path path_;
    std::unique_ptr<OVLogFile> file_;
};

// Records the notifications of the player: states (42), status texts (43), ticks (47),
// incoming calls (54).
class PlaybackNotifications : public OVNotificationDelegate {
public:
    // handle is registered once for each id in kIds; the destructor removes the same set.
    PlaybackNotifications() {
        auto* center = OVNotificationCenter::defaultCenter();
        for (uint32_t id : kIds) {
            center->addObserver(id, this, &PlaybackNotifications::handle);
        }
    }
    ~PlaybackNotifications() {
        auto* center = OVNotificationCenter::defaultCenter();
        for (uint32_t id : kIds) {
            center->removeObserver(id, this, &PlaybackNotifications::handle);
        }
    }
    // Copying is disabled because registration is tied to this object's address.
    PlaybackNotifications(const PlaybackNotifications&) = delete;
    PlaybackNotifications& operator=(const PlaybackNotifications&) = delete;

    void handle(uint32_t id, OVObject* argument) {
        switch (id) {
        case 42:
            // A state arrives as an OVInteger; a null argument is recorded as -1.
            states.push_back(argument != nullptr ? static_cast<OVInteger*>(argument)->intValue()
                                                 : -1);
            break;
        case 43:
            statuses.push_back(argument != nullptr ? static_cast<OVString*>(argument)->utf8()
                                                   : "<null>");
            break;
        case 47:
            ++ticks;
            break;
        case 54:
            ++calls;
            // Once a call notification carries an argument, this stays false until reset.
            tickArgumentNull = tickArgumentNull && argument == nullptr;
            break;
        default:
            break;
        }
    }

    // Delivers whatever earlier code left queued, then forgets everything seen.
    void reset() {
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
        states.clear();
        statuses.clear();
        ticks = 0;
        calls = 0;
        tickArgumentNull = true;
    }

    // Returns -1 when no state has been seen, the same marker used for a null argument.
    int32_t lastState() const { return states.empty() ? -1 : states.back(); }
    size_t count(int32_t state) const { return std::count(states.begin(), states.end(), state); }

    std::vector<int32_t> states;
    std::vector<std::string> statuses;
    int ticks = 0;
    int calls = 0;
    bool tickArgumentNull = true;

private:
    // These ids must match the cases in handle, or notifications would be registered but dropped.
    static constexpr uint32_t kIds[] = {42, 43, 47, 54};
};
