/*
 * Encodes a sine tone to Ogg Vorbis by running a GStreamer pipeline into a temporary file, then
 * reads that file back into a string. The pipeline is built from a launch description and run
 * until end of stream or an error, with a 30-second limit. It is stopped before the file is read.
 * Once the temporary file exists, every path removes it, and any failure gives an empty string.
 */
#include "tests/support/audio/TestAudio.h"

#include <gst/gst.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

std::string TestAudio::oggVorbis(double seconds) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) {
        return {};
    }
    // mkstemp rewrites the trailing XXXXXX in place, so the name must be a writable array. The
    // descriptor is closed at once because filesink opens the file again by its name.
    char path[] = "/tmp/orvella-test-audio-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    // 441 samples per buffer at 44.1 kHz: one buffer is 10 ms.
    const int buffers = static_cast<int>(seconds * 100.0 + 0.5);
    // For 1.5 seconds, buffers is 150 (150.5 truncated), giving 150 × 441 = 66150 samples per
    // channel.
    const std::string description =
        "audiotestsrc num-buffers=" + std::to_string(buffers) +
        " samplesperbuffer=441 wave=sine freq=440 ! audio/x-raw,rate=44100,channels=2 ! "
        "audioconvert ! vorbisenc quality=0.1 ! oggmux ! filesink location=" +
        std::string(path);
    GError* err = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &err);
    std::string data;
    if (pipeline != nullptr && err == nullptr &&
        gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        GstBus* bus = gst_element_get_bus(pipeline);
        // A null result means the 30-second wait ran out, and that counts as failure just like an
        // error message.
        GstMessage* done = gst_bus_timed_pop_filtered(
            bus, 30 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        const bool ok = done != nullptr && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS;
        if (done != nullptr) {
            gst_message_unref(done);
        }
        gst_object_unref(bus);
        // Stopping the pipeline makes filesink close the file, so it is read only after all data
        // is written.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        if (ok) {
            std::ifstream in(path, std::ios::binary);
            data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    g_clear_error(&err);
    if (pipeline != nullptr) {
        gst_object_unref(pipeline);
    }
    // This runs whether or not encoding worked.
    std::remove(path);
    return data;
}
