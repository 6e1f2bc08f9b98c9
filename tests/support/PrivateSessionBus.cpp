#include "tests/support/PrivateSessionBus.h"

#include <gio/gio.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace testsupport {

namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// Only guards against a daemon or a service that never answers.
constexpr int kDaemonStartLimitMs = 10000;
constexpr int kCallTimeoutMs = 10000;

std::string takeMessage(GError*& error) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown";
    g_clear_error(&error);
    return text;
}

// A session-type bus that lets every local client own any name and send anything, with
// no service folders: nothing is ever started on demand.
std::string busConfig(const std::filesystem::path& folder) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir=" +
           folder.string() +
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

PrivateSessionBus::PrivateSessionBus() {
    if (!startDaemon()) {
        return;
    }
    GError* err = nullptr;
    client_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    if (client_ == nullptr) {
        failure_ = "cannot connect to the private bus: " + takeMessage(err);
        return;
    }
    g_dbus_connection_set_exit_on_close(client_, FALSE);
    if (const char* old = std::getenv(kAddressVariable)) {
        hadAddress_ = true;
        savedAddress_ = old;
    }
    ::setenv(kAddressVariable, address_.c_str(), 1);
    // Libraries in the process (GSettings' dconf backend, the proxy resolver) reach the
    // session bus through GIO's shared connection, which by default ends the process with
    // SIGTERM when its bus goes away. Ours goes away with the test, so the shared
    // connection is made here, on our bus, told not to, and closed when the test ends.
    shared_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (shared_ == nullptr) {
        failure_ = "cannot make the shared session-bus connection: " + takeMessage(err);
        g_dbus_connection_close_sync(client_, nullptr, nullptr);
        g_clear_object(&client_);
        return;
    }
    g_dbus_connection_set_exit_on_close(shared_, FALSE);
}

PrivateSessionBus::~PrivateSessionBus() {
    if (shared_ != nullptr) {
        g_dbus_connection_close_sync(shared_, nullptr, nullptr);
        g_object_unref(shared_);
    }
    if (client_ != nullptr) {
        g_dbus_connection_close_sync(client_, nullptr, nullptr);
        g_object_unref(client_);
        client_ = nullptr;
        // The connection announces its closing on the main context: let that go now.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (hadAddress_) {
            ::setenv(kAddressVariable, savedAddress_.c_str(), 1);
        } else {
            ::unsetenv(kAddressVariable);
        }
    }
    if (daemon_ > 0) {
        ::kill(daemon_, SIGTERM);
        int status = 0;
        while (::waitpid(daemon_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool PrivateSessionBus::startDaemon() {
    gchar* program = g_find_program_in_path("dbus-daemon");
    if (program == nullptr) {
        failure_ = "dbus-daemon is not installed";
        return false;
    }
    const std::string daemon = program;
    g_free(program);
    installed_ = true;

    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvella-session-bus-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        failure_ = "cannot make a folder for the private bus";
        return false;
    }
    folder_ = pattern;
    const std::filesystem::path config = folder_ / "session.conf";
    {
        std::ofstream out(config);
        out << busConfig(folder_);
        if (!out) {
            failure_ = "cannot write the private bus's configuration";
            return false;
        }
    }
    int fds[2];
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
        if (::dup2(fds[1], STDOUT_FILENO) < 0) {
            ::_exit(127);
        }
        ::execl(daemon.c_str(), daemon.c_str(), configArgument.c_str(), "--nofork", "--nopidfile",
                "--nosyslog", "--print-address=1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    daemon_ = child;
    ::close(fds[1]);
    std::string line;
    char buffer[256];
    bool complete = false;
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
    address_ = line.substr(0, line.find('\n'));
    return true;
}

GVariant* PrivateSessionBus::call(const std::string& destination, const std::string& path,
                                  const std::string& interface, const std::string& method,
                                  GVariant* arguments) {
    struct Pending {
        bool done = false;
        GVariant* reply = nullptr;
        std::string error;
    } pending;
    error_.clear();
    if (client_ == nullptr) {
        if (arguments != nullptr) {
            g_variant_unref(g_variant_ref_sink(arguments));
        }
        error_ = "no bus";
        return nullptr;
    }
    g_dbus_connection_call(
        client_, destination.c_str(), path.c_str(), interface.c_str(), method.c_str(), arguments,
        nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* p = static_cast<Pending*>(data);
            GError* err = nullptr;
            p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &err);
            if (p->reply == nullptr) {
                gchar* name = g_dbus_error_get_remote_error(err);
                p->error = name != nullptr ? name : takeMessage(err);
                g_free(name);
                g_clear_error(&err);
            }
            p->done = true;
        },
        &pending);
    // The call's own time limit ends the wait at the latest.
    while (!pending.done) {
        g_main_context_iteration(nullptr, TRUE);
    }
    error_ = pending.error;
    return pending.reply;
}

bool PrivateSessionBus::iterateUntil(const std::function<bool()>& done, int timeoutMs) {
    const gint64 end = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    // A timer wakes the blocking iteration now and then, so the limit is noticed.
    const guint tick = g_timeout_add(
        50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool ok = done();
    while (!ok && g_get_monotonic_time() < end) {
        g_main_context_iteration(nullptr, TRUE);
        ok = done();
    }
    g_source_remove(tick);
    return ok;
}

} // namespace testsupport
