/*
 * Starts a dbus-daemon child that listens on a Unix socket inside a fresh temporary folder, and
 * reads back through a pipe the address the child prints. It keeps the child's pid and the folder
 * so that the destructor can stop the one and delete the other. The constructor runs start() once.
 * Any failure leaves its reason in failure_ and an empty address, which is what running() reports.
 * The destructor stops and reaps the child and removes the folder whether or not start()
 * succeeded.
 */
#include "tests/support/BusDaemon.h"

#include <glib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace testsupport {

namespace {

// Only a guard against a daemon that never answers: a healthy one prints its address at once.
constexpr int kDaemonStartLimitMs = 10000;

// Only the socket path differs between instances; the policy and the EXTERNAL-only authentication
// are fixed.
std::string busConfig(const std::filesystem::path& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <listen>unix:path=" +
           socket.string() +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <allow own=\"*\"/>\n"
           "    <allow send_destination=\"*\"/>\n"
           "    <allow receive_sender=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

} // namespace

BusDaemon::BusDaemon() {
    if (!start()) {
        address_.clear();
    }
}

BusDaemon::~BusDaemon() {
    // daemon_ is set as soon as fork succeeds, so a child is signalled even when start() failed
    // later while waiting for its address. waitpid is retried after signal interruptions so that
    // the child is reaped.
    if (daemon_ > 0) {
        ::kill(daemon_, SIGTERM);
        int status = 0;
        while (::waitpid(daemon_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (!folder_.empty()) {
        // The error_code overload keeps a folder that cannot be removed from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool BusDaemon::start() {
    gchar* program = g_find_program_in_path("dbus-daemon");
    if (program == nullptr) {
        failure_ = "dbus-daemon is not installed";
        return false;
    }
    const std::string daemon = program;
    g_free(program);
    installed_ = true;

    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvella-private-bus-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern becomes the folder's real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        failure_ = "cannot make a folder for the private bus";
        return false;
    }
    folder_ = pattern;
    const std::filesystem::path config = folder_ / "bus.conf";
    {
        std::ofstream out(config);
        out << busConfig(folder_ / "bus_socket");
        if (!out) {
            failure_ = "cannot write the private bus's configuration";
            return false;
        }
    }

    int fds[2];
    // O_CLOEXEC keeps both ends out of the daemon. dup2 below gives the child a stdout without
    // that flag, so the daemon holds only that one copy of the write end.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        failure_ = "pipe failed";
        return false;
    }
    // Everything the child needs is made before fork: it may only make plain system calls.
    const std::string configArgument = "--config-file=" + config.string();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        failure_ = "fork failed";
        return false;
    }
    if (child == 0) {
        // A test program that dies must not leave its bus behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // --print-address=1 writes to descriptor 1, which is now the pipe. _exit leaves out the
        // parent's atexit handlers and buffered output in the child.
        if (::dup2(fds[1], STDOUT_FILENO) < 0) {
            ::_exit(127);
        }
        ::execl(daemon.c_str(), daemon.c_str(), configArgument.c_str(), "--nofork", "--nopidfile",
                "--nosyslog", "--print-address=1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The parent closes its write end so that read() returns 0 once the child exits, rather than
    // blocking until the time limit.
    daemon_ = child;
    ::close(fds[1]);

    std::string line;
    char buffer[256];
    bool complete = false;
    // Each poll waits at most kDaemonStartLimitMs. A timeout, an error or end of file ends the
    // loop before any newline is seen.
    while (!complete) {
        pollfd readable{fds[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, kDaemonStartLimitMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<size_t>(n));
        complete = line.find('\n') != std::string::npos;
    }
    ::close(fds[0]);
    if (!complete) {
        failure_ = "dbus-daemon did not report its address";
        return false;
    }
    // The address is the text before the first newline: reads of "abc" then "def\nxyz" give line
    // "abcdef\nxyz" and the address "abcdef".
    address_ = line.substr(0, line.find('\n'));
    return true;
}

} // namespace testsupport
