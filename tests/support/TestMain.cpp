// The main() of every test program. The test's device root arrives in the environment
// (it must be there before static initialisation opens the log file); the rest of the test
// environment is set here, unless the caller's environment already says otherwise:
//   ORVELLA_AUDIO_SINK       a silent sink that still keeps real time
//   ORVELLA_TEST_OUTPUT_DIR  where tests leave artifacts (screenshots) for people
//   ORVELLA_TEST_ENV         extra "NAME=value" entries of the test program, '|'-separated
// The session bus is always replaced by one that cannot be reached: the program under test
// publishes media controls and sends notifications there, and a test must never reach the
// desktop of whoever runs it. Tests that need a session bus start a private one
// (tests/support/PrivateSessionBus.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

void setDefault(const std::string& entry) {
    const auto equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) {
        return;
    }
    ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 0);
}

} // namespace

int main(int argc, char** argv) {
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
