// A full message screen made and drawn, and one slide step, each beside a bare cairo copy
// of a picture of the same size (480 x 748) in the same run.
#include "foundation/notify/OVNotificationCenter.h"
#include "platform/graphics/Canvas.h"
#include "platform/host/HeadlessHost.h"
#include "platform/window/Window.h"
#include "ui/OVScreenStack.h"
#include "ui/screens/OVIntroViewController.h"
#include "ui/screens/OVMessageViewController.h"

#include <benchmark/benchmark.h>

namespace {

// The host comes first, then the main window inside its desktop root; the destructor removes
// screens, clears the main window and delivers queued notifications while both members are still
// alive.
struct Scene {
    platform::HeadlessHost host{480, 800};
    platform::Window main{&host.desktop().root(), {0, 0, 480, 800}, "Orvella"};
    Scene() { OVViewController::setMainWindow(&main); }
    ~Scene() {
        OVScreenStack::defaultStack()->removeAll();
        OVViewController::setMainWindow(nullptr);
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
    }
};

void BM_MessageScreenCreateAndDraw(benchmark::State& state) {
    Scene scene;
    auto title = OVStr(u"Sign-in failed");
    auto message = OVStr(u"The user name or password is not correct. Please try again.");
    auto first = OVStr(u"Try Again");
    auto second = OVStr(u"Cancel");
    for (auto _ : state) {
        // Each pass makes, shows and draws a screen, then destroys its window before the next
        // pass.
        auto screen = OVMake<OVMessageViewController>(title.get(), message.get(), first.get(),
                                                      second.get(), false, 40001, 40002, 136);
        screen->show(false);
        benchmark::DoNotOptimize(scene.host.render().pixel(1, 1));
        screen->destroyWindow();
    }
}
BENCHMARK(BM_MessageScreenCreateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_SlideStep(benchmark::State& state) {
    Scene scene;
    auto a = OVMake<OVIntroViewController>();
    auto b = OVMake<OVIntroViewController>();
    // Both screens are shown before the loop, so the timed steps only move windows and composite.
    a->show(false);
    b->show(false);
    int x = 480;
    for (auto _ : state) {
        // One step: both windows move 16 pixels and the desktop is composited again.
        x = x <= 0 ? 480 : x - 16;
        b->window()->moveTo(x, 0);
        a->window()->moveTo(x - 480, 0);
        benchmark::DoNotOptimize(scene.host.render().pixel(1, 1));
    }
    // Destroyed here, before the scene's destructor runs.
    a->destroyWindow();
    b->destroyWindow();
}
BENCHMARK(BM_SlideStep)->Unit(benchmark::kMicrosecond);

void BM_BareCairoCopy(benchmark::State& state) {
    // The baseline for the same area: a filled picture copied whole onto another, with one pixel
    // read so the copy is kept.
    platform::Canvas source(480, 748, 0x202020);
    platform::Canvas target(480, 748, 0);
    for (auto _ : state) {
        target.copyFrom(source, {0, 0, 480, 748}, 0, 0);
        benchmark::DoNotOptimize(target.pixel(1, 1));
    }
}
BENCHMARK(BM_BareCairoCopy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
