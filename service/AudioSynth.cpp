/*
 * Generates, encodes and caches short pieces of synthesised music. track and advertisement build a
 * file name from the variant and the length and pass it to load. load looks in an in-memory map,
 * then in the cache folder, and only then calls encode, which synthesises float samples and
 * streams them through the Vorbis encoder into Ogg pages held in a string. One mutex guards the
 * map and is held for the whole of load, so concurrent callers asking for a missing file wait for
 * a single encode.
 */
#include "service/AudioSynth.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>
#include <vorbis/vorbisenc.h>

namespace service {

namespace {

constexpr long sampleRate = 22050;
constexpr double pi = 3.14159265358979323846;

// Fills `samples` with a small tune: a pentatonic melody over a bass note, each note with
// a soft attack and decay, so that the stream sounds like music rather than a test tone.
void synthesise(std::vector<float>& samples, int melodySeed, bool jingle) {
    static const double scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    // A seeded linear congruential generator picks each note, so the same seed always yields the
    // same melody. Only the upper bits are returned, because the low bits of such a generator
    // repeat quickly.
    std::uint32_t state = static_cast<std::uint32_t>(melodySeed) * 2654435761u + 12345u;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    // The jingle has a fixed root. The music root is raised by seed % 5 semitones: seed 7 gives 2
    // semitones, so 196 × 2^(2/12) ≈ 220 Hz.
    const double root = jingle ? 392.0 : 196.0 * std::pow(2.0, (melodySeed % 5) / 12.0);
    // At 22050 samples a second, a note is 2756 samples (an eighth of a second) for the jingle and
    // 5512 (a quarter of a second) otherwise.
    const long noteLength = jingle ? sampleRate / 8 : sampleRate / 4;
    double melody = root;
    for (size_t i = 0; i < samples.size(); ++i) {
        long inNote = static_cast<long>(i) % noteLength;
        if (inNote == 0) {
            melody = root * std::pow(2.0, scale[next() % 8] / 12.0);
        }
        double t = static_cast<double>(i) / sampleRate;
        // The envelope rises linearly over the first 200 samples of a note, then decays
        // exponentially to e^-3 (about 5%) of its peak by the note's end.
        double envelope = std::min(1.0, inNote / 200.0) *
                          std::exp(-3.0 * static_cast<double>(inNote) / noteLength);
        // The note is mixed at 0.35, its octave at 0.12, and a steady bass an octave below the
        // root at 0.15. The peak sum is 0.62, so samples stay below full scale.
        double value = 0.35 * envelope * std::sin(2 * pi * melody * t) +
                       0.12 * envelope * std::sin(4 * pi * melody * t) +
                       0.15 * std::sin(2 * pi * (root / 2) * t);
        samples[i] = static_cast<float>(value);
    }
}

} // namespace

AudioSynth::AudioSynth(std::filesystem::path cacheFolder, int trackSeconds)
    : folder(std::move(cacheFolder)), seconds(trackSeconds) {}

// Half the track length, but at least one second: 30 gives 15, and 1 gives max(1, 0) = 1.
int AudioSynth::adSeconds() const {
    return std::max(1, seconds / 2);
}

std::shared_ptr<const std::string> AudioSynth::track(int variant) {
    // The length is part of the name, so services configured with different lengths do not reuse
    // each other's files in a shared folder.
    return load("music-" + std::to_string(variant) + "-" + std::to_string(seconds) + "s.ogg",
                variant, seconds, false);
}

std::shared_ptr<const std::string> AudioSynth::advertisement() {
    return load("jingle-" + std::to_string(adSeconds()) + "s.ogg", 99, adSeconds(), true);
}

std::shared_ptr<const std::string> AudioSynth::load(const std::string& name, int melodySeed,
                                                    int length, bool jingle) {
    // Held across the disk read and the encode, so two threads never encode the same file at once.
    std::lock_guard lock(mutex);
    auto cached = cache.find(name);
    if (cached != cache.end()) {
        return cached->second;
    }
    std::filesystem::path file = folder / name;
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::ostringstream buffer;
            buffer << in.rdbuf();
            bytes = buffer.str();
        }
    }
    // An unreadable or empty file counts as absent and is encoded again.
    if (bytes.empty()) {
        bytes = encode(melodySeed, length, jingle);
        if (bytes.empty()) {
            std::cerr << "orvella-service: could not encode " << name << "\n";
            // A failure is not cached, so a later call tries again.
            return nullptr;
        }
        // Written under a private name and renamed, so that another process sharing the
        // cache never reads a half-written file.
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::ostringstream temporaryName;
        // The process id and thread id keep temporary names distinct among concurrent writers.
        temporaryName << name << ".tmp." << getpid() << "." << std::this_thread::get_id();
        std::filesystem::path temporary = folder / temporaryName.str();
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::cerr << "orvella-service: could not write " << temporary << "\n";
            }
        }
        // If the rename fails, the temporary file is removed, but the encoded bytes are still
        // cached in memory and returned.
        std::filesystem::rename(temporary, file, error);
        if (error) {
            std::filesystem::remove(temporary, error);
        }
    }
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    cache.emplace(name, shared);
    return shared;
}

std::string AudioSynth::encode(int melodySeed, int length, bool jingle) {
    // One float per sample, mono: 30 seconds gives 661500 samples.
    std::vector<float> samples(static_cast<size_t>(sampleRate) * static_cast<size_t>(length));
    synthesise(samples, melodySeed, jingle);

    vorbis_info info;
    vorbis_info_init(&info);
    // Mono at 22050 Hz, with variable bit rate at quality 0.1.
    if (vorbis_encode_init_vbr(&info, 1, sampleRate, 0.1f) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "orvella-service");
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    std::string out;
    bool ok = vorbis_analysis_init(&dsp, &info) == 0;
    ok = ok && vorbis_block_init(&dsp, &block) == 0;
    // The stream serial number varies with the seed.
    ok = ok && ogg_stream_init(&stream, 0x4f52564c + melodySeed) == 0;
    if (!ok) {
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        return {};
    }
    auto appendPage = [&out](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header),
                   static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    };
    ogg_packet header, headerComment, headerCode;
    ogg_page page;
    // The three header packets are flushed onto pages of their own before any audio, since the
    // first audio packet must start on a new page in Ogg Vorbis.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) {
        appendPage(page);
    }

    const size_t chunk = 1024;
    size_t position = 0;
    bool finished = false;
    // Feeds the encoder 1024 samples at a time. Once none remain, wrote(0) marks the end of the
    // stream and the encoder drains its last blocks. The loop stops when a page carries the
    // end-of-stream flag, or after the pass in which count was zero.
    while (!finished) {
        size_t count = std::min(chunk, samples.size() - position);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0); // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            std::copy(samples.begin() + static_cast<long>(position),
                      samples.begin() + static_cast<long>(position + count), buffer[0]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            position += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(page);
                    if (ogg_page_eos(&page)) {
                        finished = true;
                    }
                }
            }
        }
        if (count == 0) {
            finished = true;
        }
    }
    // Writes out any packets still held in a partial page.
    while (ogg_stream_flush(&stream, &page) != 0) {
        appendPage(page);
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace service
