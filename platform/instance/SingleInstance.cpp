#include "platform/instance/SingleInstance.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

struct SingleInstance::Listener {
    GSocketService* service = nullptr;
    std::function<void(const std::string&)> onMessage;
};

namespace {

gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* listener = static_cast<SingleInstance::Listener*>(data);
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    // Messages are a few bytes; anything longer is cut, never buffered without bound.
    char buffer[256];
    gssize n = g_input_stream_read(in, buffer, sizeof buffer - 1, nullptr, nullptr);
    if (n > 0) {
        std::string message(buffer, size_t(n));
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
            message.pop_back();
        }
        if (listener->onMessage) {
            listener->onMessage(message);
        }
    }
    return TRUE;
}

} // namespace

SingleInstance::SingleInstance(std::filesystem::path folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (listener_ && listener_->service != nullptr) {
        g_socket_service_stop(listener_->service);
        g_socket_listener_close(G_SOCKET_LISTENER(listener_->service));
        g_object_unref(listener_->service);
        std::error_code ignored;
        std::filesystem::remove(socketPath(), ignored);
    }
    if (lockFd_ >= 0) {
        close(lockFd_);
    }
}

bool SingleInstance::acquire() {
    std::filesystem::path lock = folder_ / "orvella-radio.lock";
    lockFd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        return false;
    }
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd_);
        lockFd_ = -1;
        return false;
    }
    return true;
}

bool SingleInstance::sendToRunning(const std::string& message) {
    GSocketAddress* address = g_unix_socket_address_new(socketPath().c_str());
    GSocketClient* client = g_socket_client_new();
    g_socket_client_set_timeout(client, 5);
    GError* error = nullptr;
    GSocketConnection* connection =
        g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, &error);
    bool sent = false;
    if (connection != nullptr) {
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
        sent = g_output_stream_write_all(out, message.data(), message.size(), nullptr, nullptr,
                                         nullptr);
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        g_object_unref(connection);
    }
    g_clear_error(&error);
    g_object_unref(client);
    g_object_unref(address);
    return sent;
}

bool SingleInstance::listen(std::function<void(const std::string&)> onMessage) {
    if (lockFd_ < 0 || listener_) {
        return false;
    }
    // Holding the lock means any socket file left behind is from a copy that has ended.
    std::error_code ignored;
    std::filesystem::remove(socketPath(), ignored);
    listener_ = std::make_unique<Listener>();
    listener_->onMessage = std::move(onMessage);
    listener_->service = g_socket_service_new();
    GSocketAddress* address = g_unix_socket_address_new(socketPath().c_str());
    GError* error = nullptr;
    bool added = g_socket_listener_add_address(G_SOCKET_LISTENER(listener_->service), address,
                                               G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT,
                                               nullptr, nullptr, &error);
    g_object_unref(address);
    g_clear_error(&error);
    if (!added) {
        g_object_unref(listener_->service);
        listener_.reset();
        return false;
    }
    g_signal_connect(listener_->service, "incoming", G_CALLBACK(onIncoming), listener_.get());
    g_socket_service_start(listener_->service);
    return true;
}

} // namespace platform
