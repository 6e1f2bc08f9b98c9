/*
 * Drives AudioPlayer against a local stream server that serves an encoded test clip, and records
 * every listener callback in order. Each test calls setUrl and then play, then pumps MainLoop
 * until the last reported play state matches, since callbacks arrive only while the loop runs. The
 * tests cover playing through to the end, pause and resume, stop, replay after the end, refusal
 * with nothing open, bad and truncated sources, HTTPS trust through an extra authorities file, and
 * creation failing on an unusable sink.
 */
#include "platform/media/AudioPlayer.h"
#include "platform/loop/MainLoop.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/audio/TestAudio.h"
#include "tests/support/audio/TestStreamServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using platform::AudioPlayer;
using platform::MainLoop;

namespace {

// Records everything the player reports, in order.
class Recorder : public platform::AudioPlayerListener {
public:
    // Play states in arrival order; most checks read the last one or count how often a state
    // occurs.
    std::vector<int32_t> states;
    std::vector<int32_t> openStates;
    std::vector<std::string> statuses;
    std::vector<platform::MediaErrorInfo> mediaErrors;
    int errors = 0;
    int endOfStreams = 0;
    AudioPlayer* player = nullptr;

    void onOpenStateChange(int32_t s) override { openStates.push_back(s); }
    void onPlayStateChange(int32_t s) override { states.push_back(s); }
    // Reads the player's status at the moment of the callback, which is why SetUp sets player
    // before attaching the listener.
    void onStatusChange() override { statuses.push_back(player->status()); }
    void onBuffering(bool) override {}
    void onEndOfStream(int32_t) override { ++endOfStreams; }
    void onError() override { ++errors; }
    // Keeps a copy, so the record does not depend on the pointer after the call returns.
    void onMediaError(const platform::MediaErrorInfo* e) override { mediaErrors.push_back(*e); }

    // -1 stands for no state reported yet.
    int32_t last() const { return states.empty() ? -1 : states.back(); }
    size_t count(int32_t s) const { return std::count(states.begin(), states.end(), s); }
};

class AudioPlayerTest : public ::testing::Test {
protected:
    // Encoded once for the whole suite and shared by every test; the duration checks below expect
    // it to last between 1 and 2.5 seconds.
    static void SetUpTestSuite() { audio_ = new std::string(TestAudio::oggVorbis(2.0)); }
    static void TearDownTestSuite() {
        delete audio_;
        audio_ = nullptr;
    }

    void SetUp() override {
        // An empty string means the encoder could not produce the clip, so there is nothing to
        // play.
        ASSERT_FALSE(audio_->empty()) << "could not encode the test audio";
        server_ = std::make_unique<TestStreamServer>(*audio_);
        ASSERT_TRUE(server_->isRunning());
        std::string error;
        player_ = AudioPlayer::create(&error);
        ASSERT_NE(player_, nullptr) << error;
        // Set before setListener, so no status callback can reach a null player.
        recorder_.player = player_.get();
        player_->setListener(&recorder_);
    }

    void TearDown() override {
        // The player is destroyed first, while the server it streams from still exists.
        player_.reset();
        server_.reset();
    }

    // Short-circuit: play is not called when setUrl fails.
    bool start(const std::string& url) { return player_->setUrl(url) && player_->play(); }
    bool waitForState(int32_t state, int ms = 10000) {
        // Matches only the most recent state, not any state seen earlier.
        return MainLoop::runUntil([&] { return recorder_.last() == state; }, ms);
    }
    void pump(int ms) {
        // A predicate that never holds turns runUntil into a plain pump for ms milliseconds.
        MainLoop::runUntil([] { return false; }, ms);
    }

    static std::string* audio_;
    std::unique_ptr<TestStreamServer> server_;
    std::unique_ptr<AudioPlayer> player_;
    Recorder recorder_;
};

std::string* AudioPlayerTest::audio_ = nullptr;

TEST_F(AudioPlayerTest, PlaysToTheEndAndEndsOnce) {
    ASSERT_TRUE(start(server_->url("/track.ogg")));
    ASSERT_TRUE(waitForState(AudioPlayer::Playing));
    // After 700 ms of playing, the position must have moved past 0.2 s and stay within the clip.
    pump(700);
    const auto position = player_->currentPosition();
    ASSERT_TRUE(position.has_value());
    EXPECT_GT(*position, 0.2);
    EXPECT_LT(*position, 2.1);
    const auto duration = player_->duration();
    ASSERT_TRUE(duration.has_value());
    EXPECT_GT(*duration, 1.0);
    EXPECT_LT(*duration, 2.5);

    ASSERT_TRUE(waitForState(AudioPlayer::MediaEnded));
    pump(300);
    ASSERT_FALSE(recorder_.states.empty());
    // The first state reported is Transitioning, and Playing and MediaEnded each appear exactly
    // once.
    EXPECT_EQ(recorder_.states.front(), AudioPlayer::Transitioning);
    EXPECT_EQ(recorder_.count(AudioPlayer::Playing), 1u);
    EXPECT_EQ(recorder_.count(AudioPlayer::MediaEnded), 1u);
    EXPECT_EQ(recorder_.last(), AudioPlayer::MediaEnded);
    EXPECT_EQ(recorder_.endOfStreams, 1);
    EXPECT_TRUE(recorder_.mediaErrors.empty());
    EXPECT_NE(
        std::find(recorder_.openStates.begin(), recorder_.openStates.end(), AudioPlayer::MediaOpen),
        recorder_.openStates.end());
    EXPECT_EQ(recorder_.statuses.back(), "Media ended");
}

TEST_F(AudioPlayerTest, PauseHoldsThePositionAndResumeGoesOn) {
    ASSERT_TRUE(start(server_->url("/track.ogg")));
    ASSERT_TRUE(waitForState(AudioPlayer::Playing));
    pump(300);
    ASSERT_TRUE(player_->pause());
    ASSERT_TRUE(waitForState(AudioPlayer::Paused));
    const double held = player_->currentPosition().value_or(-1.0);
    pump(600);
    // Over 600 ms paused, the position may drift by at most 0.05 s.
    EXPECT_NEAR(player_->currentPosition().value_or(-2.0), held, 0.05);
    EXPECT_EQ(player_->status(), "Paused");

    ASSERT_TRUE(player_->play());
    ASSERT_TRUE(waitForState(AudioPlayer::Playing));
    ASSERT_TRUE(waitForState(AudioPlayer::MediaEnded));
    EXPECT_EQ(recorder_.count(AudioPlayer::MediaEnded), 1u);
}

TEST_F(AudioPlayerTest, StopReportsStoppedAndNothingAfterwards) {
    ASSERT_TRUE(start(server_->url("/track.ogg")));
    ASSERT_TRUE(waitForState(AudioPlayer::Playing));
    ASSERT_TRUE(player_->stop());
    // Checked before any pumping, so Stopped is reported from within stop itself.
    EXPECT_EQ(recorder_.last(), AudioPlayer::Stopped);
    // 2.5 s is longer than the clip, so a late end of media would show up here.
    pump(2500);
    EXPECT_EQ(recorder_.last(), AudioPlayer::Stopped);
    EXPECT_EQ(recorder_.count(AudioPlayer::MediaEnded), 0u);
    EXPECT_FALSE(player_->currentPosition().has_value());
}

TEST_F(AudioPlayerTest, PlayAfterTheEndStartsTheMediaAgain) {
    ASSERT_TRUE(start(server_->url("/track.ogg")));
    ASSERT_TRUE(waitForState(AudioPlayer::MediaEnded));
    // Cleared so front() is the first state of the replay.
    recorder_.states.clear();
    ASSERT_TRUE(player_->play());
    ASSERT_TRUE(waitForState(AudioPlayer::Playing));
    EXPECT_EQ(recorder_.states.front(), AudioPlayer::Transitioning);
    player_->stop();
}

TEST_F(AudioPlayerTest, PauseWithNothingOpenIsRefused) {
    EXPECT_FALSE(player_->pause());
    EXPECT_TRUE(recorder_.states.empty());
    EXPECT_FALSE(player_->duration().has_value());
}

struct BadMedia {
    const char* name;
    const char* path; // on the test server; null for the fixed URL below
    const char* url;
};

class AudioPlayerBadMediaTest : public AudioPlayerTest,
                                public ::testing::WithParamInterface<BadMedia> {};

TEST_P(AudioPlayerBadMediaTest, ReportsAMediaErrorAndEndsTheMedia) {
    const BadMedia& c = GetParam();
    // path picks a resource on the test server; otherwise the fixed url is used as it stands,
    // including the empty one.
    const std::string url = c.path != nullptr ? server_->url(c.path) : std::string(c.url);
    // Return values are not checked; the test judges the player only by what the listener reports.
    player_->setUrl(url);
    player_->play();
    // The longer 30 s limit leaves time for the failure to surface.
    ASSERT_TRUE(waitForState(AudioPlayer::MediaEnded, 30000)) << c.name;
    pump(300);
    ASSERT_FALSE(recorder_.mediaErrors.empty()) << c.name;
    EXPECT_NE(recorder_.mediaErrors.front().code, 0u);
    EXPECT_FALSE(recorder_.mediaErrors.front().description.empty());
    EXPECT_EQ(recorder_.count(AudioPlayer::MediaEnded), 1u);
    // A bad source must never reach Playing.
    EXPECT_EQ(recorder_.count(AudioPlayer::Playing), 0u) << c.name;

    // The player is usable again afterwards.
    recorder_.states.clear();
    ASSERT_TRUE(start(server_->url("/track.ogg")));
    EXPECT_TRUE(waitForState(AudioPlayer::Playing));
}

// name becomes the test's suffix through the generator at INSTANTIATE, so it must contain only
// identifier characters.
const BadMedia kBadMedia[] = {
    {"Unreachable", nullptr, "http://127.0.0.1:9/track.ogg"},
    {"NotAudio", "/page.html", nullptr},
    {"NotFound", "/missing.ogg", nullptr},
    {"Empty", nullptr, ""},
    {"NotAUrl", nullptr, "this is not a url"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AudioPlayerBadMediaTest, ::testing::ValuesIn(kBadMedia),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AudioPlayerTest, AStreamThatBreaksOffEndsTheMedia) {
    ASSERT_TRUE(start(server_->url("/truncated.ogg")));
    ASSERT_TRUE(waitForState(AudioPlayer::MediaEnded, 30000));
    pump(300);
    EXPECT_EQ(recorder_.count(AudioPlayer::MediaEnded), 1u);
    // A stream that breaks off also reports a media error, not only MediaEnded.
    EXPECT_FALSE(recorder_.mediaErrors.empty());
}

// An HTTPS stream signed by the authority of ORVELLA_CA_FILE plays, as the client's own
// requests to the same service succeed; without that file the same stream is refused.
TEST_F(AudioPlayerTest, AnHttpsStreamIsTrustedThroughTheExtraAuthorities) {
    // Certificates go under the device root when one is set, otherwise under the system temporary
    // folder.
    const char* root = std::getenv("ORVELLA_DEVICE_ROOT");
    const std::filesystem::path folder =
        (root != nullptr ? std::filesystem::path(root) : std::filesystem::temp_directory_path()) /
        "https-stream-certificates";
    TestCertificates certificates;
    ASSERT_TRUE(TestCertificates::create(folder, {}, certificates));
    LoopbackServer https(certificates.certificateFile, certificates.keyFile);
    // Serves the same clip over TLS.
    https.server().Get("/track.ogg", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(*audio_, "audio/ogg");
    });
    ASSERT_TRUE(https.start());
    const std::string url = "https://127.0.0.1:" + std::to_string(https.port()) + "/track.ogg";

    ::unsetenv("ORVELLA_CA_FILE");
    // start still succeeds without the authorities file; the refusal arrives later as MediaEnded
    // with a media error and no Playing.
    ASSERT_TRUE(start(url));
    ASSERT_TRUE(waitForState(AudioPlayer::MediaEnded));
    EXPECT_EQ(recorder_.count(AudioPlayer::Playing), 0u);
    EXPECT_FALSE(recorder_.mediaErrors.empty());

    ::setenv("ORVELLA_CA_FILE", certificates.caFile.c_str(), 1);
    recorder_.states.clear();
    recorder_.mediaErrors.clear();
    ASSERT_TRUE(start(url));
    ASSERT_TRUE(waitForState(AudioPlayer::Playing)) << recorder_.last();
    ASSERT_TRUE(waitForState(AudioPlayer::MediaEnded));
    EXPECT_TRUE(recorder_.mediaErrors.empty());
    ::unsetenv("ORVELLA_CA_FILE");
}

TEST(AudioPlayerCreateTest, AnUnusableSinkFailsCreation) {
    // Copied at once, because a later setenv may overwrite the storage the getenv pointer refers
    // to.
    const char* saved = std::getenv("ORVELLA_AUDIO_SINK");
    const std::string keep = saved != nullptr ? saved : "";
    setenv("ORVELLA_AUDIO_SINK", "nosuchsinkelement", 1);
    std::string error;
    auto player = AudioPlayer::create(&error);
    EXPECT_EQ(player, nullptr);
    // The error message must name the sink that could not be used.
    EXPECT_NE(error.find("nosuchsinkelement"), std::string::npos);
    if (saved != nullptr) {
        setenv("ORVELLA_AUDIO_SINK", keep.c_str(), 1);
    } else {
        unsetenv("ORVELLA_AUDIO_SINK");
    }
}

} // namespace
