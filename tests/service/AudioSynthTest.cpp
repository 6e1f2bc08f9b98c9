/*
 * Tests the audio synthesizer three ways. First, encode must give the same Ogg Vorbis bytes for
 * the same arguments and different bytes for another first argument. Second, a synthesizer built
 * on a folder leaves its track there, so a later instance on the same folder returns those bytes.
 * Third, a stream URL handed out by a running service must play to end-of-stream in GStreamer. The
 * playback check goes through playToEnd, which builds a playbin with a synchronising fakesink and
 * waits on its bus; gst_init must run before it, as the last test does.
 */
#include "service/AudioSynth.h"
#include "tests/service/ServiceTestClient.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

// GLib and GStreamer keep some allocations for the life of the process; the sanitizer
// build's suppressions (tests/lsan-suppressions.txt) name their libraries, and full stacks
// are needed for those names to show.
extern "C" const char* __lsan_default_options() {
    return "fast_unwind_on_malloc=0";
}

namespace {

using servicetest::ServiceTestClient;

// Plays a URL through playbin with a silent sink that keeps real time; returns the first
// of EOS (true) or an error / time-out (false, with the reason).
bool playToEnd(const std::string& uri, std::string& problem) {
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!playbin || !sink) {
        problem = "playbin or fakesink missing";
        return false;
    }
    // With sync on, the sink waits for each buffer's timestamp, so EOS comes only after the
    // stream's full duration, and the 30-second wait below has to cover that.
    g_object_set(sink, "sync", TRUE, nullptr);
    g_object_set(playbin, "uri", uri.c_str(), "audio-sink", sink, nullptr);
    bool ended = false;
    if (gst_element_set_state(playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        problem = "cannot start playing";
    } else {
        GstBus* bus = gst_element_get_bus(playbin);
        // Blocks up to 30 seconds for whichever of EOS or ERROR comes first; other bus messages
        // are dropped, and a null result means the time ran out.
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 30 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (!message) {
            problem = "no end of stream";
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            // The parsed GError may be absent, so a generic word is used in that case.
            problem = error ? error->message : "error";
            g_clear_error(&error);
        } else {
            ended = true;
        }
        if (message) {
            gst_message_unref(message);
        }
        gst_object_unref(bus);
    }
    // Returning to NULL before the unref releases the pipeline in every branch, including a failed
    // start.
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return ended;
}

// Encoding the same arguments twice must give identical bytes and changing the first argument must
// change them; the size floor, the OggS magic and the "vorbis" header text check that real Ogg
// Vorbis came out.
TEST(AudioSynthTest, EncodesOggVorbisDeterministically) {
    std::string first = service::AudioSynth::encode(3, 1, false);
    ASSERT_GT(first.size(), 1000u);
    EXPECT_EQ(first.substr(0, 4), "OggS");
    EXPECT_NE(first.find("vorbis"), std::string::npos);
    EXPECT_EQ(first, service::AudioSynth::encode(3, 1, false));
    EXPECT_NE(first, service::AudioSynth::encode(4, 1, false));
}

// The process id in the folder name keeps parallel test runs apart.
TEST(AudioSynthTest, CacheIsSharedThroughTheFolder) {
    auto folder =
        std::filesystem::temp_directory_path() / ("orvella-audio-" + std::to_string(getpid()));
    {
        // This synthesizer is destroyed at the end of the block, so the second one can only get
        // track 2 from the file this one left.
        service::AudioSynth synth(folder, 1);
        ASSERT_TRUE(synth.track(2));
        EXPECT_TRUE(std::filesystem::exists(folder / "music-2-1s.ogg"));
    }
    service::AudioSynth again(folder, 1);
    // The bytes read back must equal a fresh encode of the same track, so the cache holds exactly
    // what encode makes.
    EXPECT_EQ(*again.track(2), service::AudioSynth::encode(2, 1, false));
    std::filesystem::remove_all(folder);
}

TEST(AudioSynthTest, AStreamOfTheServicePlaysToItsEnd) {
    // GStreamer must be initialised before playToEnd makes any elements.
    gst_init(nullptr, nullptr);
    testsupport::ServiceProcess service;
    ServiceTestClient client(service);
    // Signing in must give account 1002, which the next2 request then names as aid.
    ASSERT_EQ(client.signIn("plus@orvella.localhost", "plus1234"), "1002");
    auto next = client.get(
        client.url("www.", "wsv1/session/next2?aid=1002&sid=5101&format=f&client=c", true),
        client.auth());
    std::string url = next.text("URL");
    // The stream URL must point at the local loopback address; the body is printed so a failure
    // shows what the service answered.
    ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << next.body;
    std::string problem;
    EXPECT_TRUE(playToEnd(url, problem)) << problem;
}

} // namespace
