/*
 * Checks that the event sink writes each player event it receives as one line to the WMPEventSink
 * logger. One test fires every event method from a table of lambdas and expected lines, then
 * confirms that mouse and key events add no line. Another covers MediaError at error level,
 * including items that lack a code or a text. The last calls the sink through its
 * AudioPlayerListener base and checks that those callbacks produce the same lines as the direct
 * methods.
 */
#include "playback/CWMPEventSink.h"
#include "foundation/OVModuleLoggers.h"
#include "tests/playback/PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Pairs a call on the sink with the text its log line must contain.
struct EventCase {
    std::function<void(CWMPEventSink&)> fire;
    const char* line;
};

// Returns a raw pointer while the static vector owns every string for the rest of the process, so
// the pointer is still valid when the sink reads it.
OVString* s(const char16_t* text) {
    static std::vector<OVAutoPtr<OVString>> keep;
    keep.push_back(OVStr(text));
    return keep.back().get();
}

TEST(CWMPEventSinkTest, EveryEventWritesItsLine) {
    // Numbers print as given, booleans as TRUE or FALSE, and null object arguments leave no field.
    // Doubles lose their fraction rather than rounding, so 1.9 and 61.99 print as 1 and 61. The
    // sink writes two spaces before itemName in the CurrentPlaylistItemAvailable line.
    const EventCase cases[] = {
        {[](CWMPEventSink& e) { e.OpenStateChange(13); }, "OpenStateChange NewState(13)"},
        {[](CWMPEventSink& e) { e.AudioLanguageChange(1033); }, "AudioLanguageChange LangID(1033)"},
        {[](CWMPEventSink& e) { e.ScriptCommand(s(u"URL"), s(u"x")); },
         "ScriptCommand scType(URL) Param(x)"},
        {[](CWMPEventSink& e) { e.NewStream(); }, "NewStream"},
        {[](CWMPEventSink& e) { e.Disconnect(-5); }, "Disconnect Result(-5)"},
        {[](CWMPEventSink& e) { e.Buffering(true); }, "Buffering Start(TRUE)"},
        {[](CWMPEventSink& e) { e.Buffering(false); }, "Buffering Start(FALSE)"},
        {[](CWMPEventSink& e) { e.Error(); }, "Error"},
        {[](CWMPEventSink& e) { e.Warning(1, 2, s(u"slow")); },
         "Warning WarningType(1) Param(2) Description(slow)"},
        {[](CWMPEventSink& e) { e.EndOfStream(0); }, "EndOfStream Result(0)"},
        {[](CWMPEventSink& e) { e.PositionChange(1.9, 61.99); },
         "PositionChange oldPosition(1) newPosition(61)"},
        {[](CWMPEventSink& e) { e.MarkerHit(4); }, "MarkerHit MarkerNum(4)"},
        {[](CWMPEventSink& e) { e.DurationUnitChange(7); },
         "DurationUnitChange NewDurationUnit(7)"},
        {[](CWMPEventSink& e) { e.CdromMediaChange(0); }, "CdromMediaChange CdromNum(0)"},
        {[](CWMPEventSink& e) { e.PlaylistChange(nullptr, 3); }, "PlaylistChange change(3)"},
        {[](CWMPEventSink& e) { e.CurrentPlaylistChange(2); }, "CurrentPlaylistChange change(2)"},
        {[](CWMPEventSink& e) { e.CurrentPlaylistItemAvailable(s(u"a")); },
         "CurrentPlaylistItemAvailable  itemName(a)"},
        {[](CWMPEventSink& e) { e.MediaChange(nullptr); }, "MediaChange"},
        {[](CWMPEventSink& e) { e.CurrentMediaItemAvailable(s(u"b")); },
         "CurrentMediaItemAvailable itemName(b)"},
        {[](CWMPEventSink& e) { e.CurrentItemChange(nullptr); }, "CurrentItemChange"},
        {[](CWMPEventSink& e) { e.MediaCollectionChange(); }, "MediaCollectionChange"},
        {[](CWMPEventSink& e) { e.MediaCollectionAttributeStringAdded(s(u"n"), s(u"v")); },
         "MediaCollectionAttributeStringAdded attribName(n) attribVal(v)"},
        {[](CWMPEventSink& e) { e.MediaCollectionAttributeStringRemoved(s(u"n"), s(u"v")); },
         "MediaCollectionAttributeStringRemoved attribName(n) attribVal(v)"},
        {[](CWMPEventSink& e) {
             e.MediaCollectionAttributeStringChanged(s(u"n"), s(u"o"), s(u"w"));
         },
         "MediaCollectionAttributeStringChanged attribName(n) oldAttribVal(o) newAttribVal(w)"},
        {[](CWMPEventSink& e) { e.PlaylistCollectionChange(); }, "PlaylistCollectionChange"},
        {[](CWMPEventSink& e) { e.PlaylistCollectionPlaylistAdded(s(u"p")); },
         "PlaylistCollectionPlaylistAdded PlaylistName(p)"},
        {[](CWMPEventSink& e) { e.PlaylistCollectionPlaylistRemoved(s(u"p")); },
         "PlaylistCollectionPlaylistRemoved PlaylistName(p)"},
        {[](CWMPEventSink& e) { e.PlaylistCollectionPlaylistSetAsDeleted(s(u"p"), true); },
         "PlaylistCollectionPlaylistSetAsDeleted PlaylistName(p) IsDeleted(TRUE)"},
        {[](CWMPEventSink& e) { e.ModeChange(s(u"shuffle"), false); },
         "ModeChange ModeName(shuffle) NewValue(FALSE)"},
        {[](CWMPEventSink& e) { e.OpenPlaylistSwitch(nullptr); }, "OpenPlaylistSwitch"},
        {[](CWMPEventSink& e) { e.DomainChange(s(u"d")); }, "DomainChange domain(d)"},
        {[](CWMPEventSink& e) { e.SwitchedToPlayerApplication(); }, "SwitchedToPlayerApplication"},
        {[](CWMPEventSink& e) { e.SwitchedToControl(); }, "SwitchedToControl"},
        {[](CWMPEventSink& e) { e.PlayerDockedStateChange(); }, "PlayerDockedStateChange"},
        {[](CWMPEventSink& e) { e.PlayerReconnect(); }, "PlayerReconnect"},
    };
    // Captures lines written to the WMPEventSink logger while log is alive.
    LogCapture log{gLogWMPEventSink.get()};
    auto sink = OVMake<CWMPEventSink>();
    // Each event is checked right after it fires, and a failure message names the expected line.
    for (const EventCase& c : cases) {
        c.fire(*sink);
        EXPECT_TRUE(log.has("debug", "CWMPEventSink", c.line)) << c.line;
    }
    // Line count after every logged event, kept for comparison once the input events run.
    const size_t lines = log.lines().size();
    // Click, MouseMove and KeyDown must write nothing, so the count stays the same.
    sink->Click();
    sink->MouseMove();
    sink->KeyDown();
    EXPECT_EQ(log.lines().size(), lines);
}

TEST(CWMPEventSinkTest, MediaErrorLogsCodeAndDescriptionAtErrorLevel) {
    LogCapture log{gLogWMPEventSink.get()};
    auto sink = OVMake<CWMPEventSink>();
    // With no error item, both fields fall back to unknown.
    sink->MediaError(nullptr);
    EXPECT_TRUE(log.has("error", "CWMPEventSink", "MediaError code(unknown) description(unknown)"));
    // The code prints as 0x with lowercase hex digits, and the description prints as given.
    platform::MediaErrorInfo info{0xC00D0303u, "Could not connect"};
    sink->MediaError(&info);
    EXPECT_TRUE(log.has("error", "CWMPEventSink",
                        "MediaError code(0xc00d0303) description(Could not connect)"));
    // An error item without a code or a text keeps "unknown" for the part it lacks.
    platform::MediaErrorInfo bare{0, ""};
    sink->MediaError(&bare);
    // Two matches: one from the null call and one from the item with code 0 and empty text, so 0
    // and "" count as absent.
    EXPECT_EQ(log.countContaining("MediaError code(unknown) description(unknown)"), 2u);
}

TEST(CWMPEventSinkTest, BackendEventsReachTheHandlers) {
    LogCapture log{gLogWMPEventSink.get()};
    auto sink = OVMake<CWMPEventSink>();
    // Calls go through the listener base, so each on-callback must reach its logging method;
    // onPlayStateChange writes a PlayStateChange line at debug level.
    platform::AudioPlayerListener& listener = *sink;
    listener.onOpenStateChange(8);
    listener.onBuffering(true);
    listener.onEndOfStream(0);
    listener.onError();
    listener.onPlayStateChange(3);
    EXPECT_TRUE(log.has("debug", "CWMPEventSink", "OpenStateChange NewState(8)"));
    EXPECT_TRUE(log.has("debug", "CWMPEventSink", "Buffering Start(TRUE)"));
    EXPECT_TRUE(log.has("debug", "CWMPEventSink", "EndOfStream Result(0)"));
    EXPECT_TRUE(log.has("debug", "CWMPEventSink", "Error"));
    EXPECT_TRUE(log.has("debug", "CWMPEventSink", "PlayStateChange NewState(3)"));
}

} // namespace
