#pragma once

#include <string>

// Real audio for playback tests and benchmarks.
class TestAudio {
public:
    // An Ogg Vorbis file of a sine tone lasting about `seconds`, made with GStreamer
    // (audiotestsrc ! audioconvert ! vorbisenc ! oggmux). Empty when encoding failed.
    static std::string oggVorbis(double seconds);
};
