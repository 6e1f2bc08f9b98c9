// The running copy's socket: later starts reach it with short messages, and a connection
// that is slow, silent or too long never holds up the main loop or grows a buffer.
#include "platform/instance/SingleInstance.h"
#include "platform/loop/MainLoop.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWaitMs = 10000;

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A short folder of its own: a socket's path must stay within about 100 bytes,
        // which a device root deep in a build tree may not.
        char name[] = "/tmp/orvella-instance-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder = name;
        std::filesystem::create_directories(folder);
        instance = std::make_unique<platform::SingleInstance>(folder);
        ASSERT_TRUE(instance->acquire());
        ASSERT_TRUE(instance->listen([this](const std::string& m) { messages.push_back(m); }));
    }
    void TearDown() override {
        instance.reset();
        platform::MainLoop::drain();
        std::filesystem::remove_all(folder);
    }

    // A raw client: connected, nothing sent yet.
    int connectRaw() const {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = instance->socketPath().string();
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    static void send(int fd, const std::string& bytes) {
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    bool waitForMessages(size_t count) {
        return platform::MainLoop::runUntil([&] { return messages.size() >= count; }, kWaitMs);
    }
    // The listener closed its end: a read finds the end of the stream.
    static bool closedByListener(int fd) {
        return platform::MainLoop::runUntil(
            [fd] {
                char c;
                return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
            },
            kWaitMs);
    }

    std::filesystem::path folder;
    std::unique_ptr<platform::SingleInstance> instance;
    std::vector<std::string> messages;
};

TEST_F(SingleInstanceTest, ALaterStartReachesTheRunningCopy) {
    platform::SingleInstance second(folder);
    EXPECT_FALSE(second.acquire());
    std::thread sender([&] { EXPECT_TRUE(second.sendToRunning("raise")); });
    EXPECT_TRUE(waitForMessages(1));
    sender.join();
    EXPECT_EQ(messages, std::vector<std::string>{"raise"});
}

TEST_F(SingleInstanceTest, ASilentConnectionDoesNotHoldUpOthersAndIsDropped) {
    const int silent = connectRaw();
    ASSERT_GE(silent, 0);
    // While it says nothing, another start is heard at once.
    const int other = connectRaw();
    ASSERT_GE(other, 0);
    send(other, "raise\n");
    EXPECT_TRUE(waitForMessages(1));
    EXPECT_EQ(messages, std::vector<std::string>{"raise"});
    // After its deadline the silent one is closed, having delivered nothing.
    EXPECT_TRUE(closedByListener(silent));
    EXPECT_EQ(messages.size(), 1u);
    ::close(silent);
    ::close(other);
}

TEST_F(SingleInstanceTest, AMessageInPiecesArrivesWhole) {
    const int fd = connectRaw();
    ASSERT_GE(fd, 0);
    send(fd, "ke");
    platform::MainLoop::runUntil([] { return false; }, 100);
    EXPECT_TRUE(messages.empty());
    send(fd, "y ctrl+q");
    ::shutdown(fd, SHUT_WR);
    EXPECT_TRUE(waitForMessages(1));
    EXPECT_EQ(messages, std::vector<std::string>{"key ctrl+q"});
    ::close(fd);
}

TEST_F(SingleInstanceTest, WhatArrivesIsCutToOneShortLine) {
    struct Case {
        std::string sent;
        std::string delivered;
    };
    const std::vector<Case> cases = {
        {"raise\r\n", "raise"},
        {"raise\nsnapshot x\n", "raise"},
        {std::string(4096, 'a'), std::string(platform::SingleInstance::kMaxMessage, 'a')},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        const int fd = connectRaw();
        ASSERT_GE(fd, 0);
        const size_t before = messages.size();
        // A long message is read only as far as the limit; the rest is never taken in.
        (void)::send(fd, c.sent.data(), c.sent.size(), MSG_DONTWAIT);
        ::shutdown(fd, SHUT_WR);
        ASSERT_TRUE(waitForMessages(before + 1)) << c.sent.size();
        EXPECT_EQ(messages.back(), c.delivered);
        ::close(fd);
    }
}

TEST_F(SingleInstanceTest, AConnectionClosedWithoutAWordDeliversNothing) {
    const int fd = connectRaw();
    ASSERT_GE(fd, 0);
    ::close(fd);
    const int other = connectRaw();
    send(other, "raise");
    ::shutdown(other, SHUT_WR);
    EXPECT_TRUE(waitForMessages(1));
    EXPECT_EQ(messages, std::vector<std::string>{"raise"});
    ::close(other);
}

TEST(SingleInstanceMessageTest, TheFirstLineWithoutItsEndAndNoLongerThanTheLimit) {
    using platform::SingleInstance;
    EXPECT_EQ(SingleInstance::messageFrom(""), "");
    EXPECT_EQ(SingleInstance::messageFrom("\n"), "");
    EXPECT_EQ(SingleInstance::messageFrom("raise\r\r\n"), "raise");
    EXPECT_EQ(SingleInstance::messageFrom("a\nb"), "a");
    EXPECT_EQ(SingleInstance::messageFrom(std::string(300, 'x')).size(),
              SingleInstance::kMaxMessage);
}

} // namespace
