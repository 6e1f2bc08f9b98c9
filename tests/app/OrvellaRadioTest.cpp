// Starts the real program, as a user would, and checks its life from the outside.
#include "tests/support/Sanitizer.h"
#include "tests/support/ServiceProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("orvella-app-test-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        for (pid_t pid : running) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (terminal >= 0) {
            // The program has gone, so the reader's next read fails and it ends.
            if (terminalReader.joinable()) {
                terminalReader.join();
            }
            close(terminal);
        }
        fs::remove_all(root);
    }

    // Starts the program on a pseudo-terminal of 80 x 40, as a listener at a text console
    // would. What it writes is read on a thread (and kept), so that it never blocks.
    pid_t startInTerminal(std::vector<std::string> env, unsigned short rows = 40,
                          unsigned short columns = 80) {
        int worker = -1;
        winsize size{};
        size.ws_row = rows;
        size.ws_col = columns;
        if (openpty(&terminal, &worker, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return -1;
        }
        fcntl(terminal, F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int fd : {0, 1, 2}) {
            posix_spawn_file_actions_adddup2(&actions, worker, fd);
        }
        posix_spawn_file_actions_addclose(&actions, worker);
        env.push_back("TERM=xterm-256color");
        pid_t pid = start({ORVELLA_RADIO_PATH}, env, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(worker);
        terminalReader = std::thread([this] {
            char buffer[4096];
            for (;;) {
                ssize_t n = read(terminal, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    return;
                }
                std::lock_guard<std::mutex> lock(terminalMutex);
                terminalOutput.append(buffer, size_t(n));
            }
        });
        return pid;
    }
    void typeAtTerminal(const std::string& bytes) {
        ASSERT_EQ(write(terminal, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string writtenToTerminal() {
        std::lock_guard<std::mutex> lock(terminalMutex);
        return terminalOutput;
    }

    pid_t start(std::vector<std::string> argv, std::vector<std::string> env,
                const posix_spawn_file_actions_t* actions = nullptr) {
        std::vector<std::string> all;
        // Our values replace inherited ones of the same name (getenv finds the first).
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& mine : env) {
                replaced = replaced || mine.substr(0, mine.find('=')) == name;
            }
            if (!replaced) {
                all.push_back(entry);
            }
        }
        all.insert(all.end(), env.begin(), env.end());
        std::vector<char*> cargs;
        for (auto& a : argv) {
            cargs.push_back(a.data());
        }
        cargs.push_back(nullptr);
        std::vector<char*> cenv;
        for (auto& e : all) {
            cenv.push_back(e.data());
        }
        cenv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawnp(&pid, cargs[0], actions, nullptr, cargs.data(), cenv.data()), 0);
        running.push_back(pid);
        return pid;
    }

    // Exit code, or -1 when the process did not end within the time.
    int waitFor(pid_t pid, int seconds) {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                running.erase(std::remove(running.begin(), running.end(), pid), running.end());
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    bool waitForFile(const fs::path& p, int seconds) {
        for (int i = 0; i < seconds * 20; ++i) {
            if (fs::exists(p)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool send(const std::string& message) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = (root / "device" / "orvella-radio.sock").string();
        if (path.size() >= sizeof address.sun_path) {
            close(fd);
            return false;
        }
        std::copy(path.begin(), path.end(), address.sun_path);
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  write(fd, message.data(), message.size()) == ssize_t(message.size());
        close(fd);
        return ok;
    }

    // The program checks for updates as soon as it starts and ends when the service
    // cannot be reached, so it talks to a real one and waits for the listener.
    std::vector<std::string> env(const std::string& host) {
        if (!service) {
            service = std::make_unique<testsupport::ServiceProcess>();
        }
        std::vector<std::string> values = {"ORVELLA_DEVICE_ROOT=" + (root / "device").string(),
                                           "ORVELLA_HOST=" + host,
                                           "ORVELLA_TEST_HOOKS=1",
                                           "ORVELLA_SNAPSHOT=" + (root / "intro").string(),
                                           "ORVELLA_CONNECT_TO=" + service->connectTo(),
                                           "ORVELLA_CA_FILE=" + service->caFile()};
        if (testsupport::kUnderAddressSanitizer && host == "gtk") {
            // GTK loads and unloads modules (input methods, rendering) whose allocations
            // the leak checker can no longer name at exit; the headless runs keep it.
            values.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
        }
        return values;
    }

    static std::string readAll(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Asks the running program for what it shows until the text appears (or the time is
    // up); returns the last description.
    std::string waitForScreenWith(const std::string& text, int seconds) {
        fs::path prefix = root / "screen";
        std::string screen;
        for (int i = 0; i < seconds * 5; ++i) {
            fs::remove(prefix.string() + ".txt");
            if (send("snapshot " + prefix.string()) && waitForFile(prefix.string() + ".txt", 2)) {
                screen = readAll(prefix.string() + ".txt");
                if (screen.find(text) != std::string::npos) {
                    return screen;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return screen;
    }

    // The line describing the control of that kind and id, or empty.
    static std::string controlLine(const std::string& screen, const std::string& kindAndId) {
        size_t at = screen.find(kindAndId + " ");
        return at == std::string::npos ? std::string()
                                       : screen.substr(at, screen.find('\n', at) - at);
    }

    // The whole life: intro screen shown, a second start ends at once with 0, Ctrl+Q ends
    // the first with 0.
    void runLife(std::vector<std::string> prefix, const std::string& host) {
        std::vector<std::string> argv = prefix;
        argv.push_back(ORVELLA_RADIO_PATH);
        pid_t first = start(argv, env(host));
        ASSERT_TRUE(waitForFile(root / "intro.txt", 30)) << "the intro screen never showed";
        std::string screen = readAll(root / "intro.txt");
        EXPECT_NE(screen.find("SOFTKEY id=40000"), std::string::npos) << screen;
        EXPECT_NE(screen.find("text=\"Exit\""), std::string::npos) << screen;
        EXPECT_NE(screen.find("DIALOG"), std::string::npos) << screen;

        pid_t second =
            start({ORVELLA_RADIO_PATH},
                  {"ORVELLA_DEVICE_ROOT=" + (root / "device").string(), "ORVELLA_HOST=" + host});
        EXPECT_EQ(waitFor(second, 20), 0);
        EXPECT_EQ(waitFor(first, 0), -1) << "the first instance must still run";

        ASSERT_TRUE(send("key ctrl+q"));
        EXPECT_EQ(waitFor(first, 20), 0);
        std::string log = readAll(root / "device" / "Temp" / "orvella.log");
        EXPECT_NE(log.find("Orvella Radio launching: version(1.0.154)"), std::string::npos);
        EXPECT_NE(log.find("Another start: coming to the front"), std::string::npos);
        EXPECT_NE(log.find("ApplicationWillTerminate entered"), std::string::npos);
    }

    // What the terminal shows, as the console host last drew it; waits as above.
    std::string waitForTerminalWith(const std::string& text, int seconds) {
        fs::path prefix = root / "screen";
        std::string screen;
        for (int i = 0; i < seconds * 5; ++i) {
            fs::remove(prefix.string() + ".txt");
            if (send("snapshot " + prefix.string()) && waitForFile(prefix.string() + ".txt", 2)) {
                screen = readAll(prefix.string() + ".console.txt");
                if (screen.find(text) != std::string::npos) {
                    return screen;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return screen;
    }

    fs::path root;
    std::vector<pid_t> running;
    int terminal = -1;
    std::thread terminalReader;
    std::mutex terminalMutex;
    std::string terminalOutput;
    std::unique_ptr<testsupport::ServiceProcess> service;
};

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string all = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        std::string dir =
            all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

// Without the service at start the program shows a real modal box on the GTK host and
// ends with 0 only once it has been answered.
TEST_F(ProgramTest, GtkUnreachableServiceBoxIsModalUntilAnswered) {
    if (!onPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    std::vector<std::string> e = env("gtk");
    service->setFault({{"path", "wsv1/player/simplesettings"}, {"drop", true}, {"sticky", true}});
    pid_t pid = start({"xvfb-run", "-a", ORVELLA_RADIO_PATH}, e);
    fs::path log = root / "device" / "Temp" / "orvella.log";
    bool asked = false;
    for (int i = 0; i < 600 && !asked; ++i) {
        asked =
            readAll(log).find("sending IDM_EXIT from CheckUpdateNotification") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(asked) << readAll(log);
    // The box holds the program: no exit command has run yet.
    EXPECT_EQ(waitFor(pid, 1), -1) << "the box must wait for its answer";
    EXPECT_EQ(readAll(log).find("handleUICommand (40000)"), std::string::npos);
    ASSERT_TRUE(send("answer box"));
    EXPECT_EQ(waitFor(pid, 20), 0);
    std::string text = readAll(log);
    EXPECT_NE(text.find("handleUICommand (40000)"), std::string::npos);
    EXPECT_EQ(text.find("No message box to answer"), std::string::npos);
}

// A listener at a real window: after the update check the demo account is typed into the
// sign-in form through the window's own key and input-method handling, and the program
// lands on the categories screen over the now-playing screen.
TEST_F(ProgramTest, GtkDemoAccountTypedAtTheWindowReachesNowPlaying) {
    if (!onPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    pid_t pid = start({"xvfb-run", "-a", ORVELLA_RADIO_PATH}, env("gtk"));
    std::string screen = waitForScreenWith("Create a new account", 60);
    ASSERT_NE(screen.find("Create a new account"), std::string::npos) << screen;

    // Focus starts on the "Sign In" button; the dialog keys walk back to the e-mail field.
    for (int i = 0;
         i < 4 && controlLine(screen, "EDIT id=1003").find(" focused") == std::string::npos; ++i) {
        ASSERT_TRUE(send("key shift+Tab"));
        screen = waitForScreenWith("EDIT id=", 10);
    }
    ASSERT_NE(controlLine(screen, "EDIT id=1003").find(" focused"), std::string::npos) << screen;
    ASSERT_TRUE(send("text basic@orvella.localhost"));
    ASSERT_TRUE(send("key Tab"));
    ASSERT_TRUE(send("text basic123"));
    screen = waitForScreenWith("text=\"basic@orvella.localhost\"", 10);
    EXPECT_NE(controlLine(screen, "EDIT id=1005").find(" focused"), std::string::npos) << screen;
    EXPECT_NE(controlLine(screen, "EDIT id=1005").find("text=\"********\""), std::string::npos)
        << screen;

    ASSERT_TRUE(send("key F1")); // the "Sign In" soft key
    screen = waitForScreenWith("text=\"Search\"", 60);
    EXPECT_NE(screen.find("text=\"Stations\""), std::string::npos) << screen;
    EXPECT_NE(screen.find("text=\"Now Playing\""), std::string::npos) << screen;
    std::string log = readAll(root / "device" / "Temp" / "orvella.log");
    EXPECT_NE(log.find("handleStationListFetchNotification: Success"), std::string::npos);
    EXPECT_EQ(log.find("basic123"), std::string::npos) << "the password reached the log";

    // Keep the real window's picture for people to look at.
    const char* out = std::getenv("ORVELLA_TEST_OUTPUT_DIR");
    fs::path dir =
        fs::path(out != nullptr ? out : fs::temp_directory_path().c_str()) / "screenshots";
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    fs::copy_file(root / "screen.png", dir / "categories-gtk.png",
                  fs::copy_options::overwrite_existing, ignored);

    ASSERT_TRUE(send("key ctrl+q"));
    EXPECT_EQ(waitFor(pid, 20), 0);
}

// Anyone who can reach the program's socket may connect and say nothing: the program still
// hears the next start and still ends on Ctrl+Q while that connection stays open.
TEST_F(ProgramTest, ASilentConnectionToTheSocketDoesNotHoldUpCtrlQ) {
    pid_t program = start({ORVELLA_RADIO_PATH}, env("headless"));
    ASSERT_TRUE(waitForFile(root / "intro.txt", 30)) << "the intro screen never showed";
    const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (root / "device" / "orvella-radio.sock").string();
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(send("key ctrl+q"));
    EXPECT_EQ(waitFor(program, 20), 0) << "Ctrl+Q waited for the silent connection";
    close(silent);
}

TEST_F(ProgramTest, HeadlessLifeFromIntroToCtrlQ) {
    runLife({}, "headless");
}

TEST_F(ProgramTest, GtkWindowUnderXvfbFromIntroToCtrlQ) {
    if (!onPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    runLife({"xvfb-run", "-a"}, "gtk");
    // Keep the picture of the real window's first screen for people to look at.
    const char* out = std::getenv("ORVELLA_TEST_OUTPUT_DIR");
    fs::path dir =
        fs::path(out != nullptr ? out : fs::temp_directory_path().c_str()) / "screenshots";
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    fs::copy_file(root / "intro.png", dir / "intro-gtk.png", fs::copy_options::overwrite_existing,
                  ignored);
}

TEST_F(ProgramTest, OlderPlatformEndsAtOnceWithoutAWindow) {
    std::vector<std::string> e = env("headless");
    e.push_back("ORVELLA_DEVICE_PROFILE=PocketPC/4.20");
    pid_t pid = start({ORVELLA_RADIO_PATH}, e);
    EXPECT_EQ(waitFor(pid, 20), 0);
    EXPECT_FALSE(fs::exists(root / "intro.txt"));
    EXPECT_FALSE(fs::exists(root / "device" / "orvella-radio.lock"));
}

// A listener at a text terminal: the sign-in form is drawn as text, the demo account is
// typed with the terminal's keys, the categories come up with their soft keys, and a
// station chosen with keys plays.
TEST_F(ProgramTest, ConsoleSignInWithTerminalKeys) {
    pid_t pid = startInTerminal(env("console"));
    std::string screen = waitForTerminalWith("< Create a new account >", 60);
    ASSERT_NE(screen.find("< Create a new account >"), std::string::npos) << screen;
    EXPECT_NE(screen.find("F1 Sign In"), std::string::npos) << screen;
    EXPECT_NE(screen.find("F2 Create Account"), std::string::npos) << screen;

    // Focus starts on the "Sign In" button; back-tab walks back to the e-mail field.
    std::string tree = readAll(root / "screen.txt");
    for (int i = 0;
         i < 4 && controlLine(tree, "EDIT id=1003").find(" focused") == std::string::npos; ++i) {
        typeAtTerminal("\x1b[Z");
        waitForTerminalWith("", 1);
        tree = readAll(root / "screen.txt");
    }
    ASSERT_NE(controlLine(tree, "EDIT id=1003").find(" focused"), std::string::npos) << tree;
    typeAtTerminal("basic@orvella.localhost\tbasic123");
    screen = waitForTerminalWith("[********", 10);
    EXPECT_NE(screen.find("[basic@orvella.localhost"), std::string::npos) << screen;
    EXPECT_NE(screen.find("[********"), std::string::npos) << screen;

    typeAtTerminal("\x1bOP"); // F1, the "Sign In" soft key
    screen = waitForTerminalWith("F1 Now Playing", 60);
    EXPECT_NE(screen.find("Stations"), std::string::npos) << screen;
    EXPECT_NE(screen.find("> Search"), std::string::npos) << screen;
    EXPECT_NE(screen.find("F2 Settings"), std::string::npos) << screen;
    EXPECT_EQ(writtenToTerminal().find("basic123"), std::string::npos)
        << "the password reached the terminal";

    // Down to a genre, Return, and a station by the digit its cell shows: it plays.
    for (int i = 0; i < 6; ++i) {
        typeAtTerminal("\x1bOB");
    }
    typeAtTerminal("\r");
    screen = waitForTerminalWith("F1 Back", 30);
    ASSERT_NE(screen.find("0  "), std::string::npos) << screen;
    typeAtTerminal("0");
    screen = waitForTerminalWith("F1 Stations", 30);
    EXPECT_NE(screen.find("next "), std::string::npos) << screen;
    EXPECT_NE(readAll(root / "device" / "Temp" / "orvella.log")
                  .find("OVAppStateMachine (THREAD) handleNewTrackAvailable"),
              std::string::npos);

    typeAtTerminal("\x11"); // Ctrl+Q
    EXPECT_EQ(waitFor(pid, 20), 0);
}

// A terminal too small for the screens says so; grown, it shows the screen; a termination
// signal ends the program as Ctrl+Q does, with the terminal given back as it was.
TEST_F(ProgramTest, ConsoleTooSmallResizedAndTerminated) {
    pid_t pid = startInTerminal(env("console"), 10, 30);
    std::string screen = waitForTerminalWith("Terminal too small", 60);
    ASSERT_NE(screen.find("Terminal too small"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Sign In"), std::string::npos) << screen;

    winsize size{};
    size.ws_row = 40;
    size.ws_col = 80;
    ASSERT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
    // The program has no controlling terminal here, so the resize is announced by hand.
    ASSERT_EQ(kill(pid, SIGWINCH), 0);
    screen = waitForTerminalWith("< Create a new account >", 30);
    EXPECT_NE(screen.find("< Create a new account >"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Terminal too small"), std::string::npos) << screen;

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(waitFor(pid, 20), 0);
    // The alternate screen the program drew on was left again after it was last entered.
    const std::string written = writtenToTerminal();
    const size_t entered = written.rfind("\x1b[?1049h");
    const size_t left = written.rfind("\x1b[?1049l");
    ASSERT_NE(entered, std::string::npos);
    ASSERT_NE(left, std::string::npos);
    EXPECT_GT(left, entered);
    // It ended through the program's own way out.
    EXPECT_NE(
        readAll(root / "device" / "Temp" / "orvella.log").find("ApplicationWillTerminate entered"),
        std::string::npos);
}

// Without the service the box is drawn over the screen in the terminal, and the program
// waits for Return before it ends.
TEST_F(ProgramTest, ConsoleBoxIsAnsweredWithReturn) {
    std::vector<std::string> e = env("console");
    service->setFault({{"path", "wsv1/player/simplesettings"}, {"drop", true}, {"sticky", true}});
    pid_t pid = startInTerminal(e);
    std::string screen = waitForTerminalWith("Unable to connect to network.", 60);
    ASSERT_NE(screen.find("Unable to connect to network."), std::string::npos) << screen;
    EXPECT_NE(screen.find("[ OK ]"), std::string::npos) << screen;
    EXPECT_EQ(waitFor(pid, 1), -1) << "the box must wait for its answer";
    typeAtTerminal("\r");
    EXPECT_EQ(waitFor(pid, 20), 0);
    EXPECT_NE(readAll(root / "device" / "Temp" / "orvella.log").find("handleUICommand (40000)"),
              std::string::npos);
}

// Asked for the console without a terminal, the program says why and ends.
TEST_F(ProgramTest, ConsoleWithoutATerminalEndsAtOnce) {
    pid_t pid = start({ORVELLA_RADIO_PATH}, env("console"));
    EXPECT_EQ(waitFor(pid, 20), 0);
    EXPECT_NE(readAll(root / "device" / "Temp" / "orvella.log")
                  .find("No terminal to show the client in: standard input and output are not "
                        "a terminal"),
              std::string::npos);
}
