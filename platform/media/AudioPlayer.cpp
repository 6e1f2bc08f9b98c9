#include "platform/media/AudioPlayer.h"

#include "platform/http/HttpShare.h"
#include "platform/media/GStreamerRuntime.h"

#include <gst/gst.h>

#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// playbin's GstPlayFlags: audio with its own volume element, nothing else (no video, no
// subtitles, no visualisation).
constexpr guint kPlayFlagAudio = 1u << 1;
constexpr guint kPlayFlagSoftVolume = 1u << 4;

const char* sinkDescription() {
    const char* env = std::getenv("ORVELLA_AUDIO_SINK");
    return env != nullptr && *env != '\0' ? env : "autoaudiosink";
}

// An HTTPS stream is trusted as the client's own requests are: the system's authorities
// plus those of ORVELLA_CA_FILE (the local service's). Sources without TLS are left alone.
void trustExtraAuthorities(GstElement*, GstElement* source, gpointer) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "ssl-ca-file") == nullptr) {
        return;
    }
    const std::string bundle = HttpShare::instance()->caBundleFile();
    if (!bundle.empty()) {
        g_object_set(source, "ssl-ca-file", bundle.c_str(), nullptr);
    }
}

// Error codes in the style of the platform's media errors: a failure severity, one
// facility, then GStreamer's error domain and its code in the low 16 bits.
uint32_t errorCode(const GError* err) {
    uint32_t domain = 0xF;
    if (err->domain == GST_CORE_ERROR) {
        domain = 1;
    } else if (err->domain == GST_LIBRARY_ERROR) {
        domain = 2;
    } else if (err->domain == GST_RESOURCE_ERROR) {
        domain = 3;
    } else if (err->domain == GST_STREAM_ERROR) {
        domain = 4;
    }
    return 0xC00D0000u | (domain << 8) | (static_cast<uint32_t>(err->code) & 0xFFu);
}

} // namespace

struct AudioPlayer::Impl {
    GstElement* playbin = nullptr;
    GSource* busWatch = nullptr;
    GSource* startCheck = nullptr;
    AudioPlayerListener* listener = nullptr;

    // What the owner asked for: NULL (nothing / stopped / ended), PAUSED or PLAYING.
    GstState target = GST_STATE_NULL;
    bool buffering = false;
    bool live = false;
    bool opened = false;
    // The media has ended (end of stream or error) and 8 has been reported for it.
    bool ended = false;
    bool errorSeen = false;
    int32_t reported = Undefined;
    std::string statusText;

    ~Impl() { close(); }

    void close() {
        cancelStartCheck();
        if (busWatch != nullptr) {
            g_source_destroy(busWatch);
            g_source_unref(busWatch);
            busWatch = nullptr;
        }
        if (playbin != nullptr) {
            // Going to NULL is synchronous and also flushes the bus.
            if (gst_element_set_state(playbin, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE) {
                g_warning("AudioPlayer: playbin refused to shut down");
            }
            gst_object_unref(playbin);
            playbin = nullptr;
        }
    }

    void cancelStartCheck() {
        if (startCheck != nullptr) {
            g_source_destroy(startCheck);
            g_source_unref(startCheck);
            startCheck = nullptr;
        }
    }

    void report(int32_t state) {
        if (state == reported) {
            return;
        }
        reported = state;
        if (listener != nullptr) {
            listener->onPlayStateChange(state);
        }
    }

    void setStatus(std::string text) {
        if (text == statusText) {
            return;
        }
        statusText = std::move(text);
        if (listener != nullptr) {
            listener->onStatusChange();
        }
    }

    void openState(int32_t state) {
        if (listener != nullptr) {
            listener->onOpenStateChange(state);
        }
    }

    bool setState(GstState state) {
        const GstStateChangeReturn ret = gst_element_set_state(playbin, state);
        if (ret == GST_STATE_CHANGE_NO_PREROLL) {
            live = true;
        }
        return ret != GST_STATE_CHANGE_FAILURE;
    }

    // Drops the pipeline to NULL; that flushes the bus, so no message of the media that
    // is being left can arrive afterwards.
    void reset() {
        cancelStartCheck();
        setState(GST_STATE_NULL);
        target = GST_STATE_NULL;
        buffering = false;
        live = false;
    }

    // Reports the end of the media once, so the owner can move on.
    void finish(std::string status) {
        setStatus(std::move(status));
        if (!ended) {
            ended = true;
            report(MediaEnded);
        }
    }

    void fail(const MediaErrorInfo& info) {
        errorSeen = true;
        reset();
        if (listener != nullptr) {
            listener->onError();
            listener->onMediaError(&info);
        }
        finish("Error");
    }

    void onError(GstMessage* message) {
        GError* err = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &err, &debug);
        MediaErrorInfo info;
        if (err != nullptr) {
            info.code = errorCode(err);
            info.description = err->message != nullptr ? err->message : "";
        }
        g_clear_error(&err);
        g_free(debug);
        fail(info);
    }

    void onEndOfStream() {
        if (ended) {
            return;
        }
        // READY lets go of the connection but keeps the URL, so play() starts it again.
        if (!setState(GST_STATE_READY)) {
            g_warning("AudioPlayer: could not leave the ended media");
        }
        target = GST_STATE_NULL;
        buffering = false;
        if (listener != nullptr) {
            listener->onEndOfStream(0);
        }
        finish("Media ended");
    }

    void onStateChanged(GstMessage* message) {
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(playbin)) {
            return;
        }
        GstState oldState = GST_STATE_VOID_PENDING;
        GstState newState = GST_STATE_VOID_PENDING;
        GstState pending = GST_STATE_VOID_PENDING;
        gst_message_parse_state_changed(message, &oldState, &newState, &pending);
        if (newState == GST_STATE_PLAYING && target == GST_STATE_PLAYING) {
            markOpened();
            report(Playing);
            setStatus("Playing");
        } else if (newState == GST_STATE_PAUSED && pending == GST_STATE_VOID_PENDING) {
            if (target == GST_STATE_PAUSED || target == GST_STATE_PLAYING) {
                markOpened();
            }
            if (target == GST_STATE_PAUSED) {
                report(Paused);
                setStatus("Paused");
            }
        }
    }

    void markOpened() {
        if (!opened) {
            opened = true;
            openState(MediaOpen);
        }
    }

    void onBufferingMessage(GstMessage* message) {
        if (live) {
            return;
        }
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        if (percent < 100 && !buffering) {
            buffering = true;
            if (listener != nullptr) {
                listener->onBuffering(true);
            }
            if (target == GST_STATE_PLAYING) {
                if (!setState(GST_STATE_PAUSED)) {
                    g_warning("AudioPlayer: could not pause for buffering");
                }
                report(Buffering);
                setStatus("Buffering");
            }
        } else if (percent >= 100 && buffering) {
            buffering = false;
            if (listener != nullptr) {
                listener->onBuffering(false);
            }
            if (target == GST_STATE_PLAYING && !setState(GST_STATE_PLAYING)) {
                g_warning("AudioPlayer: could not continue after buffering");
            }
        }
    }

    void onClockLost() {
        // The documented recovery: a round trip through PAUSED selects a new clock.
        if (target == GST_STATE_PLAYING && !buffering) {
            if (!setState(GST_STATE_PAUSED) || !setState(GST_STATE_PLAYING)) {
                g_warning("AudioPlayer: could not recover from a lost clock");
            }
        }
    }

    static gboolean busMessage(GstBus*, GstMessage* message, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            self->onError(message);
            break;
        case GST_MESSAGE_EOS:
            self->onEndOfStream();
            break;
        case GST_MESSAGE_STATE_CHANGED:
            self->onStateChanged(message);
            break;
        case GST_MESSAGE_BUFFERING:
            self->onBufferingMessage(message);
            break;
        case GST_MESSAGE_CLOCK_LOST:
            self->onClockLost();
            break;
        default:
            break;
        }
        return G_SOURCE_CONTINUE;
    }

    // A refused start normally comes with an error message on the bus; this runs after
    // the bus has been served and makes sure the media still ends when none came.
    static gboolean checkStart(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        g_source_unref(self->startCheck);
        self->startCheck = nullptr;
        if (!self->errorSeen && !self->ended) {
            self->fail(MediaErrorInfo{0xC00D0100u | GST_CORE_ERROR_STATE_CHANGE,
                                      "The media could not be started."});
        }
        return G_SOURCE_REMOVE;
    }

    void scheduleStartCheck() {
        cancelStartCheck();
        startCheck = g_idle_source_new();
        g_source_set_priority(startCheck, G_PRIORITY_LOW);
        g_source_set_callback(startCheck, &Impl::checkStart, this, nullptr);
        g_source_attach(startCheck, g_main_context_default());
    }
};

std::unique_ptr<AudioPlayer> AudioPlayer::create(std::string* error) {
    std::string reason;
    if (!GStreamerRuntime::ensure(&reason)) {
        if (error != nullptr) {
            *error = reason;
        }
        return nullptr;
    }
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (playbin == nullptr) {
        if (error != nullptr) {
            *error = "GStreamer has no playbin element";
        }
        return nullptr;
    }
    gst_object_ref_sink(playbin);

    GError* err = nullptr;
    GstElement* sink = gst_parse_bin_from_description(sinkDescription(), TRUE, &err);
    if (sink == nullptr || err != nullptr) {
        if (error != nullptr) {
            *error = std::string("audio sink \"") + sinkDescription() + "\" is not usable: " +
                     (err != nullptr && err->message != nullptr ? err->message : "unknown");
        }
        g_clear_error(&err);
        if (sink != nullptr) {
            gst_object_unref(gst_object_ref_sink(sink));
        }
        gst_object_unref(playbin);
        return nullptr;
    }
    g_object_set(playbin, "audio-sink", sink, "flags", kPlayFlagAudio | kPlayFlagSoftVolume,
                 nullptr);
    g_signal_connect(playbin, "source-setup", G_CALLBACK(&trustExtraAuthorities), nullptr);

    auto impl = std::make_unique<Impl>();
    impl->playbin = playbin;
    GstBus* bus = gst_element_get_bus(playbin);
    if (bus == nullptr) {
        if (error != nullptr) {
            *error = "playbin has no bus";
        }
        return nullptr;
    }
    // Watched on the main thread's context, whatever context is current here.
    impl->busWatch = gst_bus_create_watch(bus);
    gst_object_unref(bus);
    if (impl->busWatch == nullptr) {
        if (error != nullptr) {
            *error = "the playbin bus cannot be watched";
        }
        return nullptr;
    }
    g_source_set_callback(impl->busWatch, G_SOURCE_FUNC(&Impl::busMessage), impl.get(), nullptr);
    g_source_attach(impl->busWatch, g_main_context_default());
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(std::move(impl)));
}

AudioPlayer::AudioPlayer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::setListener(AudioPlayerListener* listener) {
    impl_->listener = listener;
}

bool AudioPlayer::setVolume(int percent) {
    if (impl_->playbin == nullptr) {
        return false;
    }
    const int clamped = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    g_object_set(impl_->playbin, "volume", clamped / 100.0, nullptr);
    return true;
}

bool AudioPlayer::setUrl(std::string_view url) {
    Impl& d = *impl_;
    if (d.playbin == nullptr) {
        return false;
    }
    d.reset();
    d.opened = false;
    d.ended = false;
    d.errorSeen = false;
    const std::string uri(url);
    // An empty URL is still set: starting it then fails and ends like any bad media.
    g_object_set(d.playbin, "uri", uri.empty() ? nullptr : uri.c_str(), nullptr);
    d.openState(MediaChanging);
    return true;
}

bool AudioPlayer::play() {
    Impl& d = *impl_;
    if (d.playbin == nullptr) {
        return false;
    }
    if (d.target == GST_STATE_NULL) {
        // Opening (again): a fresh start of the media.
        d.opened = false;
        d.ended = false;
        d.errorSeen = false;
        d.live = false;
        d.buffering = false;
        d.report(Transitioning);
        d.setStatus("Opening media");
    }
    d.target = GST_STATE_PLAYING;
    if (d.buffering) {
        // Going on before the queue has filled would stall again at once.
        d.report(Buffering);
        return true;
    }
    if (!d.setState(GST_STATE_PLAYING)) {
        d.scheduleStartCheck();
        return false;
    }
    return true;
}

bool AudioPlayer::pause() {
    Impl& d = *impl_;
    if (d.playbin == nullptr || d.target == GST_STATE_NULL) {
        // Nothing is open (or it has ended): there is nothing to pause.
        return false;
    }
    d.target = GST_STATE_PAUSED;
    if (!d.setState(GST_STATE_PAUSED)) {
        d.scheduleStartCheck();
        return false;
    }
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    if (gst_element_get_state(d.playbin, &current, &pending, 0) == GST_STATE_CHANGE_SUCCESS &&
        current == GST_STATE_PAUSED) {
        // Already there (for instance held for buffering): no state message will follow.
        d.report(Paused);
        d.setStatus("Paused");
    }
    return true;
}

bool AudioPlayer::stop() {
    Impl& d = *impl_;
    if (d.playbin == nullptr) {
        return false;
    }
    d.reset();
    d.report(Stopped);
    d.setStatus("Stopped");
    return true;
}

std::optional<double> AudioPlayer::currentPosition() const {
    gint64 position = 0;
    if (impl_->playbin == nullptr ||
        !gst_element_query_position(impl_->playbin, GST_FORMAT_TIME, &position) || position < 0) {
        return std::nullopt;
    }
    return static_cast<double>(position) / GST_SECOND;
}

std::optional<double> AudioPlayer::duration() const {
    gint64 length = 0;
    if (impl_->playbin == nullptr ||
        !gst_element_query_duration(impl_->playbin, GST_FORMAT_TIME, &length) || length <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(length) / GST_SECOND;
}

std::string AudioPlayer::status() const {
    return impl_->statusText;
}

int32_t AudioPlayer::playState() const {
    return impl_->reported;
}

void AudioPlayer::close() {
    impl_->close();
}

} // namespace platform
