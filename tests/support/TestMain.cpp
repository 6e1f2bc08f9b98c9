// The main() of every test program. The program's device root arrives in the environment
// (ctest sets it per program); each test then gets its own folder inside it, so that tests
// of one program never share a log file, registry or credential cache, whatever ctest runs
// beside them. The client opens its log during static initialisation, before main() runs:
// a program asked to run one test therefore starts itself again with that test's device
// root. The rest of the test environment is set here, unless the caller's environment
// already says otherwise:
//   ORVELLA_AUDIO_SINK       a silent sink that still keeps real time
//   ORVELLA_TEST_OUTPUT_DIR  where tests leave artifacts (screenshots) for people
//   ORVELLA_TEST_ENV         extra "NAME=value" entries of the test program, '|'-separated
// The session bus is always replaced by one that cannot be reached: the program under test
// publishes media controls and sends notifications there, and a test must never reach the
// desktop of whoever runs it. Tests that need a session bus start a private one
// (tests/support/PrivateSessionBus.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace {

void setDefault(const std::string& entry) {
    const auto equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) {
        return;
    }
    ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 0);
}

// The one test a run was asked for (ctest runs each test as --gtest_filter=Suite.Name), or
// empty when the filter may match several.
std::string singleTest(int argc, char** argv) {
    constexpr std::string_view kFilter = "--gtest_filter=";
    std::string name;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, kFilter.size()) == kFilter) {
            name = std::string(arg.substr(kFilter.size()));
        }
    }
    if (name.find_first_of("*?:-") != std::string::npos) {
        return {};
    }
    return name;
}

// Gives a single test its own device root below the program's and starts the program again
// with it. Returns only when nothing is to be done (or the restart failed).
void restartWithOwnDeviceRoot(int argc, char** argv) {
    const char* programRoot = std::getenv("ORVELLA_DEVICE_ROOT");
    if (programRoot == nullptr || std::getenv("ORVELLA_TEST_OWN_ROOT") != nullptr) {
        return;
    }
    const std::string test = singleTest(argc, argv);
    if (test.empty()) {
        return;
    }
    // A short name: socket paths under the root must stay within the system's limit.
    char folder[32];
    std::snprintf(folder, sizeof folder, "t-%016zx", std::hash<std::string>{}(test));
    const std::filesystem::path root = std::filesystem::path(programRoot) / folder;
    std::error_code error;
    std::filesystem::create_directories(root, error);
    std::ofstream(root / "test-name.txt") << test << '\n';
    ::setenv("ORVELLA_DEVICE_ROOT", root.c_str(), 1);
    ::setenv("ORVELLA_TEST_OWN_ROOT", "1", 1);
    ::execv("/proc/self/exe", argv);
    std::perror("restarting the test program with its own device root");
}

} // namespace

int main(int argc, char** argv) {
    restartWithOwnDeviceRoot(argc, argv);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvella-test/session_bus_socket",
             1);
    setDefault("ORVELLA_AUDIO_SINK=fakesink sync=true");
    setDefault(std::string("ORVELLA_TEST_OUTPUT_DIR=") + ORVELLA_TEST_OUTPUT_DIR);
    std::string extra = ORVELLA_TEST_ENV;
    size_t start = 0;
    while (start < extra.size()) {
        size_t end = extra.find('|', start);
        if (end == std::string::npos) {
            end = extra.size();
        }
        setDefault(extra.substr(start, end - start));
        start = end + 1;
    }
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
