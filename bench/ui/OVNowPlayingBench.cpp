// Opening the now-playing screen (create, layout, first draw) and one playback-tick redraw,
// each beside a bare cairo copy of a picture the size of the screen in the same run.
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVAccountState.h"
#include "net/OVServiceDomains.h"
#include "net/OVURLConnection.h"
#include "net/OVWebServices.h"
#include "platform/graphics/Canvas.h"
#include "platform/host/HeadlessHost.h"
#include "platform/window/Window.h"
#include "playback/OVMediaPlayer.h"
#include "ui/OVScreenStack.h"
#include "ui/screens/OVNowPlayingViewController.h"

#include <benchmark/benchmark.h>

namespace {

// Members are built in order: the host before the window parented to its desktop root, and the
// connection, domains and state before the services that are given them, so moving a member below
// its user would hand over an unbuilt object.
struct Scene {
    platform::HeadlessHost host{480, 800};
    platform::Window main{&host.desktop().root(), {0, 0, 480, 800}, "Orvella"};
    OVURLConnection connection;
    OVServiceDomains domains;
    OVAutoPtr<OVAccountState> state = OVMake<OVAccountState>();
    OVWebServices services{&connection, &domains, state};
    OVAutoPtr<OVMediaPlayer> player = OVMake<OVMediaPlayer>();
    Scene() {
        state->setTier(1);
        OVViewController::setMainWindow(&main);
    }
    ~Scene() {
        // In the destructor body every member is still alive, so the screens go and queued
        // notifications are delivered before the player shuts down and the members are destroyed.
        OVScreenStack::defaultStack()->removeAll();
        OVViewController::setMainWindow(nullptr);
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
        player->shutdown();
    }
};

void BM_NowPlayingOpen(benchmark::State& st) {
    Scene scene;
    for (auto _ : st) {
        // Each pass makes, shows and draws the screen, then destroys its window before the next
        // pass makes another.
        auto screen = OVMake<OVNowPlayingViewController>(&scene.services, scene.player.get());
        screen->show(false);
        // Reading one pixel of the rendered desktop keeps the render from being optimised away.
        benchmark::DoNotOptimize(scene.host.render().pixel(1, 1));
        screen->destroyWindow();
    }
}
BENCHMARK(BM_NowPlayingOpen)->Unit(benchmark::kMicrosecond);

void BM_NowPlayingTick(benchmark::State& st) {
    Scene scene;
    // Shown and drawn once before the loop, so the timed passes hold only the tick redraw, not the
    // first draw.
    auto screen = OVMake<OVNowPlayingViewController>(&scene.services, scene.player.get());
    screen->show(false);
    scene.host.render();
    OVNotificationCenter* centre = OVNotificationCenter::defaultCenter();
    for (auto _ : st) {
        // One tick as the player's timer sends it: posted, dispatched, the desktop drawn.
        centre->postNotification(OVNotificationId::PlaybackTick);
        centre->dispatchPendingNotifications();
        benchmark::DoNotOptimize(scene.host.render().pixel(1, 1));
    }
    screen->destroyWindow();
}
BENCHMARK(BM_NowPlayingTick)->Unit(benchmark::kMicrosecond);

void BM_BareCairoCopy(benchmark::State& st) {
    // The baseline: a filled 480 x 748 picture copied whole each pass.
    platform::Canvas source(480, 748, 0x202020);
    platform::Canvas target(480, 748, 0);
    for (auto _ : st) {
        target.copyFrom(source, {0, 0, 480, 748}, 0, 0);
        benchmark::DoNotOptimize(target.pixel(1, 1));
    }
}
BENCHMARK(BM_BareCairoCopy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
