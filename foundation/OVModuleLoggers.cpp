/*
 * Creates the seventeen module loggers while the program's static objects are initialised. A
 * file-scope object's constructor first opens the shared log file, then asks the logger manager
 * for each name in turn, and the manager writes each new logger into its global handle. Both the
 * log file and the manager are function-local statics, so each is built on its first call,
 * whatever order translation units initialise in.
 */
#include "foundation/OVModuleLoggers.h"

#include "foundation/OVLogFile.h"
#include "foundation/OVLogManager.h"

// Constant-initialised (null) before any dynamic initialisation, then filled below.
OVAutoPtr<OVLog> gLogOrvellaApp;
OVAutoPtr<OVLog> gLogAppStateMachine;
OVAutoPtr<OVLog> gLogMediaPlayer;
OVAutoPtr<OVLog> gLogMediaPlayerEvents;
OVAutoPtr<OVLog> gLogWMPEventSink;
OVAutoPtr<OVLog> gLogEULAViewController;
OVAutoPtr<OVLog> gLogNowPlayingViewController;
OVAutoPtr<OVLog> gLogStationsViewController;
OVAutoPtr<OVLog> gLogTrackInfoViewController;
OVAutoPtr<OVLog> gLogUpgradeEmbeddedWebViewController;
OVAutoPtr<OVLog> gLogPhone;
OVAutoPtr<OVLog> gLogShell;
OVAutoPtr<OVLog> gLogDownloader;
OVAutoPtr<OVLog> gLogMODService;
OVAutoPtr<OVLog> gLogUpdater;
OVAutoPtr<OVLog> gLogURLConnection;
OVAutoPtr<OVLog> gLogWebServices;

namespace {

// Exists only for its constructor; it holds no state.
struct ModuleLoggers {
    ModuleLoggers() {
        // The log file first, so that the loggers' first lines have somewhere to go.
        OVLogFile::shared();
        struct Entry {
            const char16_t* name;
            OVAutoPtr<OVLog>* slot;
        };
        const Entry entries[] = {
            {u"OrvellaApp", &gLogOrvellaApp},
            {u"OVAppStateMachine", &gLogAppStateMachine},
            {u"OVMediaPlayer", &gLogMediaPlayer},
            {u"OVMediaPlayerEvents", &gLogMediaPlayerEvents},
            {u"CWMPEventSink", &gLogWMPEventSink},
            {u"OVEULAViewController", &gLogEULAViewController},
            {u"OVNowPlayingViewController", &gLogNowPlayingViewController},
            {u"OVStationsViewController", &gLogStationsViewController},
            {u"OVTrackInfoViewController", &gLogTrackInfoViewController},
            {u"OVUpgradeEmbeddedWebViewController", &gLogUpgradeEmbeddedWebViewController},
            {u"OVPhone", &gLogPhone},
            {u"OVShell", &gLogShell},
            {u"OVDownloader", &gLogDownloader},
            {u"OVMODService", &gLogMODService},
            {u"OVUpdater", &gLogUpdater},
            {u"OVURLConnection", &gLogURLConnection},
            {u"OVWebServices", &gLogWebServices},
        };
        // getLogger fills the handle through the slot pointer; the returned copy is dropped.
        for (const Entry& entry : entries) {
            OVLogManager::instance().getLogger(entry.name, entry.slot);
        }
    }
};

// Building this object runs the constructor above during this file's dynamic initialisation.
const ModuleLoggers created;

} // namespace

// The body does nothing; a reference to it from elsewhere makes this file part of the program, and
// with it the object above.
void OVEnsureModuleLoggers() {}
