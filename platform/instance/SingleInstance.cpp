/*
 * Keeps one running copy per folder and lets later copies hand it a message. acquire takes an
 * exclusive, non-blocking flock on a lock file; the holder calls listen to serve a Unix socket,
 * and other copies call sendToRunning to write to it. Each accepted connection becomes a heap
 * Incoming whose ownership passes back and forth between a pending async read (as a raw pointer)
 * and a unique_ptr rebuilt in onRead, so one owner frees it. A message ends at the first newline,
 * at kMaxMessage bytes or at end of stream. Connections hold the Receiver only weakly, so one
 * still being read after the listener is gone delivers nothing.
 */
#include "platform/instance/SingleInstance.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

namespace platform {

namespace {

// What the listener shares with the connections it is still reading: they may outlive it
// by up to their deadline, and then only let go of their socket.
struct Receiver {
    std::function<void(const std::string&)> onMessage;
};

// One incoming connection, read without ever blocking the main loop: each read waits on
// the loop, and the deadline cancels a connection that is slow or silent.
struct Incoming {
    GSocketConnection* connection = nullptr;
    GCancellable* cancellable = nullptr;
    guint deadline = 0;
    std::weak_ptr<Receiver> receiver;
    std::string received;
    // One byte larger than the most a read ever asks for, which is kMaxMessage minus what has
    // already arrived.
    char buffer[SingleInstance::kMaxMessage + 1];

    // The deadline source is removed first so it cannot fire on a freed Incoming; onDeadline
    // zeroes the id once it has fired, so a source is never removed twice.
    ~Incoming() {
        if (deadline != 0) {
            g_source_remove(deadline);
        }
        g_object_unref(cancellable);
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        g_object_unref(connection);
    }
};

void readMore(Incoming* incoming);

// The connection is released in every case; the message is delivered only when something arrived
// and the listener's Receiver still exists.
void finish(std::unique_ptr<Incoming> incoming, bool deliver) {
    if (deliver && !incoming->received.empty()) {
        if (std::shared_ptr<Receiver> receiver = incoming->receiver.lock()) {
            const std::string message = SingleInstance::messageFrom(incoming->received);
            // The connection is closed before the message runs: a handler that ends the
            // program finds nothing left open.
            incoming.reset();
            if (receiver->onMessage) {
                receiver->onMessage(message);
            }
        }
    }
}

void onRead(GObject* source, GAsyncResult* result, gpointer data) {
    // Ownership comes back from the finished read here: every return path either frees the
    // Incoming or releases it to the next read.
    std::unique_ptr<Incoming> incoming(static_cast<Incoming*>(data));
    GError* error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    if (n < 0) {
        // Failed, or cancelled by the deadline or the listener's end: nothing is delivered.
        g_clear_error(&error);
        finish(std::move(incoming), false);
        return;
    }
    if (n == 0) {
        finish(std::move(incoming), true);
        return;
    }
    incoming->received.append(incoming->buffer, static_cast<size_t>(n));
    // Reading stops at a newline or once kMaxMessage bytes are in, so the room computed in
    // readMore is always above zero.
    if (incoming->received.find('\n') != std::string::npos ||
        incoming->received.size() >= SingleInstance::kMaxMessage) {
        finish(std::move(incoming), true);
        return;
    }
    readMore(incoming.release());
}

void readMore(Incoming* incoming) {
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(incoming->connection));
    const size_t room = SingleInstance::kMaxMessage - incoming->received.size();
    g_input_stream_read_async(in, incoming->buffer, room, G_PRIORITY_DEFAULT, incoming->cancellable,
                              &onRead, incoming);
}

// Cancelling makes the pending read complete with an error, and onRead then frees the Incoming;
// the Incoming itself is not touched after this.
gboolean onDeadline(gpointer data) {
    auto* incoming = static_cast<Incoming*>(data);
    incoming->deadline = 0;
    g_cancellable_cancel(incoming->cancellable);
    return G_SOURCE_REMOVE;
}

} // namespace

struct SingleInstance::Listener {
    GSocketService* service = nullptr;
    std::shared_ptr<Receiver> receiver;
};

namespace {

// The service drops its own reference after the signal, so the connection is referenced here to
// outlive it; returning TRUE marks it handled.
gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* listener = static_cast<SingleInstance::Listener*>(data);
    auto incoming = std::make_unique<Incoming>();
    incoming->connection = G_SOCKET_CONNECTION(g_object_ref(connection));
    incoming->cancellable = g_cancellable_new();
    incoming->receiver = listener->receiver;
    incoming->deadline = g_timeout_add(SingleInstance::kDeadlineMs, &onDeadline, incoming.get());
    readMore(incoming.release());
    return TRUE;
}

} // namespace

// The text before the first newline, at most kMaxMessage bytes, without trailing carriage returns:
// "open\r\r\nmore" gives "open".
std::string SingleInstance::messageFrom(std::string_view received) {
    std::string_view message = received.substr(0, received.find('\n'));
    if (message.size() > kMaxMessage) {
        message = message.substr(0, kMaxMessage);
    }
    while (!message.empty() && message.back() == '\r') {
        message.remove_suffix(1);
    }
    return std::string(message);
}

SingleInstance::SingleInstance(std::filesystem::path folder) : folder_(std::move(folder)) {}

// The service is stopped before listener_ and its Receiver are freed, so no new connection sees a
// dangling Listener; closing lockFd_ releases the flock for the next copy.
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
    // O_CLOEXEC keeps child processes from inheriting the descriptor and with it the lock; the
    // lock lasts exactly as long as lockFd_ stays open.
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

// Blocks up to five seconds to connect; true only when the whole message was written. Closing the
// stream gives the reader end of stream, which delivers a message that has no newline.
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
    // Only a copy holding the lock may listen, and only once.
    if (lockFd_ < 0 || listener_) {
        return false;
    }
    // Holding the lock means any socket file left behind is from a copy that has ended.
    std::error_code ignored;
    std::filesystem::remove(socketPath(), ignored);
    listener_ = std::make_unique<Listener>();
    listener_->receiver = std::make_shared<Receiver>();
    listener_->receiver->onMessage = std::move(onMessage);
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
    // The Listener pointer stays valid for the signal because the destructor stops the service
    // before listener_ is freed.
    g_signal_connect(listener_->service, "incoming", G_CALLBACK(onIncoming), listener_.get());
    g_socket_service_start(listener_->service);
    return true;
}

} // namespace platform
