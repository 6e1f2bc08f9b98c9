/*
 * Tests OVLog and OVLogManager. A logger writes one formatted UTF-8 line per message to its
 * OVLogFile, drops messages above its level, and releases the message either way. The manager
 * gives each module logger a name and returns it by that name. Every logger shares one level
 * object, set through setDefaultLevel and setAllLevels. The process log file is reached through
 * the device root. The fixture points new loggers at a file in a temp folder. The manager tests
 * use process-wide loggers and set Info back at the end.
 */
#include "foundation/OVLog.h"
#include "LogTestSupport.h"
#include "foundation/OVLogFile.h"
#include "foundation/OVLogManager.h"
#include "foundation/OVModuleLoggers.h"

#include "platform/fs/DeviceRoot.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

class OVLogTest : public ::testing::Test {
protected:
    // folder_ is declared before file_, so the folder exists by the time the file is opened inside
    // it.
    OVLogTest() : file_(folder_.path() / "orvella.log") {}

    // Each call makes a new logger with its own level object, named as one of the module loggers
    // and writing to the fixture's file.
    OVAutoPtr<OVLog> makeLogger(int32_t level) {
        auto logger = OVMake<OVLog>(OVStr(u"OVAppStateMachine"), OVMake<OVInteger>(level));
        logger->setFile(&file_);
        return logger;
    }
    std::string written() { return TempFolder::read(file_.path()); }

    TempFolder folder_;
    OVLogFile file_;
};

TEST_F(OVLogTest, LineHasTheExactFormat) {
    makeLogger(OVLog::Info)->info(OVStr(u"handleSignInNotification: Success"));
    // Timestamp to the millisecond, level name, logger name, a literal "(THREAD)", the message and
    // a newline. regex_match requires the whole file to be this one line.
    const std::regex line(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3} info: OVAppStateMachine )"
                          R"(\(THREAD\) handleSignInNotification: Success\n$)");
    EXPECT_TRUE(std::regex_match(written(), line)) << written();
}

TEST_F(OVLogTest, LevelDecidesWhatIsWritten) {
    struct Case {
        int32_t loggerLevel;
        int32_t messageLevel;
        bool written;
    };
    // Rows follow the names table: Error 0, Warn 1, Info 2, Debug 3. A message is written when its
    // level number is no greater than the logger's, so an Info (2) logger drops Debug (3) and an
    // Error (0) logger drops Warn (1).
    const Case cases[] = {
        {OVLog::Info, OVLog::Debug, false}, {OVLog::Info, OVLog::Info, true},
        {OVLog::Info, OVLog::Error, true},  {OVLog::Error, OVLog::Warn, false},
        {OVLog::Error, OVLog::Error, true}, {OVLog::Debug, OVLog::Debug, true},
    };
    // Indexed by level value, so this relies on Error to Debug being 0 to 3 in this order.
    const char* names[] = {"error", "warn", "info", "debug"};
    for (const Case& c : cases) {
        // A fresh folder and file per row, so one row's output cannot satisfy another.
        TempFolder folder;
        OVLogFile file(folder.path() / "l.log");
        auto logger = OVMake<OVLog>(OVStr(u"X"), OVMake<OVInteger>(c.loggerLevel));
        logger->setFile(&file);
        switch (c.messageLevel) {
        case OVLog::Error:
            logger->error(OVStr(u"m"));
            break;
        case OVLog::Warn:
            logger->warn(OVStr(u"m"));
            break;
        case OVLog::Info:
            logger->info(OVStr(u"m"));
            break;
        default:
            logger->debug(OVStr(u"m"));
            break;
        }
        std::string text = TempFolder::read(file.path());
        EXPECT_EQ(!text.empty(), c.written) << c.loggerLevel << "/" << c.messageLevel;
        if (c.written) {
            EXPECT_NE(text.find(std::string(" ") + names[c.messageLevel] + ": X (THREAD) m\n"),
                      std::string::npos)
                << text;
        }
    }
}

TEST_F(OVLogTest, MessageIsReleasedWhetherOrNotItIsWritten) {
    OVAutoPtr<OVString> message = OVStr(u"dropped");
    // The same message goes to a dropped debug call and a written info call. A refcount of 1
    // afterwards shows neither path keeps a reference.
    makeLogger(OVLog::Info)->debug(message);
    makeLogger(OVLog::Info)->info(message);
    EXPECT_EQ(message->refCount(), 1u);
}

TEST_F(OVLogTest, TextIsWrittenAsUtf8) {
    makeLogger(OVLog::Info)->info(u"Bj\u00f6rk");
    // The non-ASCII letter must appear as its two-byte UTF-8 sequence.
    EXPECT_NE(written().find("Bj\xc3\xb6rk\n"), std::string::npos);
}

TEST(OVLogManager, EveryModuleLoggerExistsWithItsName) {
    struct Case {
        const OVAutoPtr<OVLog>* logger;
        std::u16string_view name;
    };
    const Case cases[] = {
        {&gLogOrvellaApp, u"OrvellaApp"},
        {&gLogAppStateMachine, u"OVAppStateMachine"},
        {&gLogMediaPlayer, u"OVMediaPlayer"},
        {&gLogMediaPlayerEvents, u"OVMediaPlayerEvents"},
        {&gLogWMPEventSink, u"CWMPEventSink"},
        {&gLogEULAViewController, u"OVEULAViewController"},
        {&gLogNowPlayingViewController, u"OVNowPlayingViewController"},
        {&gLogStationsViewController, u"OVStationsViewController"},
        {&gLogTrackInfoViewController, u"OVTrackInfoViewController"},
        {&gLogUpgradeEmbeddedWebViewController, u"OVUpgradeEmbeddedWebViewController"},
        {&gLogPhone, u"OVPhone"},
        {&gLogShell, u"OVShell"},
        {&gLogDownloader, u"OVDownloader"},
        {&gLogMODService, u"OVMODService"},
        {&gLogUpdater, u"OVUpdater"},
        {&gLogURLConnection, u"OVURLConnection"},
        {&gLogWebServices, u"OVWebServices"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(*c.logger) << OVStr(c.name)->utf8();
        EXPECT_EQ((*c.logger)->name()->view(), c.name);
        // The manager must hand back the very object held in the global, not a second logger with
        // the same name.
        EXPECT_EQ(OVLogManager::instance().loggerNamed(c.name).get(), c.logger->get());
    }
}

TEST(OVLogManager, DefaultAndAllLevelsFollowStartUp) {
    auto& manager = OVLogManager::instance();
    // Created at static initialisation with the default level 2.
    EXPECT_EQ(gLogWebServices->level()->intValue(), OVLog::Info);

    // setDefaultLevel decides the level of loggers made later, and setAllLevels changes existing
    // ones; both are set so both paths can be checked.
    manager.setDefaultLevel(OVLog::Debug);
    manager.setAllLevels(OVLog::Debug);
    EXPECT_EQ(gLogWebServices->level()->intValue(), OVLog::Debug);
    // Every logger shares one level object.
    EXPECT_EQ(gLogWebServices->level().get(), gLogOrvellaApp->level().get());

    OVAutoPtr<OVLog> later;
    // A logger first asked for after the level change starts at the new default.
    manager.getLogger(u"LaterModule", &later);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->level()->intValue(), OVLog::Debug);

    // Sets Info back so later tests in this process see the startup level.
    manager.setDefaultLevel(OVLog::Info);
    manager.setAllLevels(OVLog::Info);
}

TEST(OVLogManager, ProcessLogFileLivesUnderTheDeviceRoot) {
    // A message through a global logger must land in the shared file, whose path the device root
    // resolves from the CE-style "\\Temp\\orvella.log".
    gLogOrvellaApp->error(u"process log check");
    auto path = platform::DeviceRoot::resolve("\\Temp\\orvella.log");
    EXPECT_EQ(OVLogFile::shared().path(), path);
    EXPECT_NE(TempFolder::read(path).find("error: OrvellaApp (THREAD) process log check\n"),
              std::string::npos);
}

} // namespace
