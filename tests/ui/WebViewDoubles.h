#pragma once

#include "foundation/OVString.h"
#include "platform/loop/MainLoop.h"
#include "platform/text/TextCodec.h"
#include "ui/IWebViewFetcher.h"
#include "ui/IWebViewProtocolHandler.h"

#include <map>
#include <string>
#include <vector>

inline std::string narrow(const OVString* text) {
    return platform::TextCodec::utf16ToUtf8(OVString::viewOf(text));
}

// A protocol handler that records what it was offered and consumes addresses that begin
// with its prefix.
class RecordingHandler : public IWebViewProtocolHandler {
public:
    RecordingHandler(std::vector<std::string>& log, std::string name, std::string prefix)
        : log_(log), name_(std::move(name)), prefix_(std::move(prefix)) {}
    bool canHandle(const OVString* url) override {
        log_.push_back(name_ + " canHandle " + narrow(url));
        return narrow(url).rfind(prefix_, 0) == 0;
    }
    bool handle(const OVString* url) override {
        log_.push_back(name_ + " handle " + narrow(url));
        return true;
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    std::string prefix_;
};

// Pages by address; completions are held until deliver() so tests choose the order.
class StubFetcher : public IWebViewFetcher {
public:
    bool fetch(const OVString* url, Completion completion) override {
        requested.push_back(narrow(url));
        pending.push_back({narrow(url), std::move(completion)});
        return true;
    }
    // Delivers the oldest pending fetch (or the one at index).
    void deliver(size_t index = 0) {
        Pending p = std::move(pending.at(index));
        pending.erase(pending.begin() + long(index));
        auto found = pages.find(p.url);
        if (found == pages.end()) {
            p.completion(false, 0, nullptr);
        } else {
            p.completion(true, 200, OVString::fromNarrow(found->second));
        }
    }
    std::map<std::string, std::string> pages;
    std::vector<std::string> requested;
    struct Pending {
        std::string url;
        Completion completion;
    };
    std::vector<Pending> pending;
};
