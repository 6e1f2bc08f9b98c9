#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace service {

// Synthesised music, encoded as Ogg Vorbis, generated once per variant and length and
// kept in a cache folder (which several service processes may share).
class AudioSynth {
public:
    AudioSynth(std::filesystem::path cacheFolder, int trackSeconds);

    int trackSeconds() const { return seconds; }
    int adSeconds() const;

    // The encoded file of a music variant (0 to 7) or of the advertisement jingle; null
    // when it cannot be produced (the reason goes to the log).
    std::shared_ptr<const std::string> track(int variant);
    std::shared_ptr<const std::string> advertisement();

    // Encodes `seconds` of the given melody; exposed for the cache and for tests.
    static std::string encode(int melodySeed, int seconds, bool jingle);

private:
    std::shared_ptr<const std::string> load(const std::string& name, int melodySeed, int length,
                                            bool jingle);

    std::filesystem::path folder;
    int seconds;
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const std::string>> cache;
};

} // namespace service
