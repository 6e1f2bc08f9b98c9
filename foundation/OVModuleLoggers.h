#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVLog.h"

// One logger per module, created during static initialisation (before main) at the
// default level, right after the log file is opened. Nothing may log from another static
// initialiser: these handles are filled in by this library's own initialiser.
extern OVAutoPtr<OVLog> gLogOrvellaApp;               // "OrvellaApp"
extern OVAutoPtr<OVLog> gLogAppStateMachine;          // "OVAppStateMachine"
extern OVAutoPtr<OVLog> gLogMediaPlayer;              // "OVMediaPlayer"
extern OVAutoPtr<OVLog> gLogMediaPlayerEvents;        // "OVMediaPlayerEvents"
extern OVAutoPtr<OVLog> gLogWMPEventSink;             // "CWMPEventSink"
extern OVAutoPtr<OVLog> gLogEULAViewController;       // "OVEULAViewController"
extern OVAutoPtr<OVLog> gLogNowPlayingViewController; // "OVNowPlayingViewController"
extern OVAutoPtr<OVLog> gLogStationsViewController;   // "OVStationsViewController"
extern OVAutoPtr<OVLog> gLogTrackInfoViewController;  // "OVTrackInfoViewController"
extern OVAutoPtr<OVLog>
    gLogUpgradeEmbeddedWebViewController;  // "OVUpgradeEmbeddedWebViewController"
extern OVAutoPtr<OVLog> gLogPhone;         // "OVPhone"
extern OVAutoPtr<OVLog> gLogShell;         // "OVShell"
extern OVAutoPtr<OVLog> gLogDownloader;    // "OVDownloader"
extern OVAutoPtr<OVLog> gLogMODService;    // "OVMODService"
extern OVAutoPtr<OVLog> gLogUpdater;       // "OVUpdater"
extern OVAutoPtr<OVLog> gLogURLConnection; // "OVURLConnection"
extern OVAutoPtr<OVLog> gLogWebServices;   // "OVWebServices"

// Forces the loggers' creation for programs that would otherwise not link them in.
void OVEnsureModuleLoggers();
