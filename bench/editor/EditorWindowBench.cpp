// What the open editor costs the host's user-interface thread: the product's editor in an X11
// child window on a private Xvfb server, ticked at 60 Hz as a host's timer does, for 10 s of
// wall time each, with the four meters taking a new value on every tick (60 changes per second
// each), at 900 x 650 and at scale 2 (1800 x 1300), and with nothing changing.
//
// Reported per window run: core_percent, the thread's CPU time over the wall time (100 = one
// core busy; the kernel's share of waking the thread included); cpu_ms_per_tick; and
// display_passes, how often the editor's frame code ran. Goals: no pass when nothing changes;
// moving meters at most 1.5 % of one core at 900 x 650 and 3 % at scale 2. The X server's own
// work is not counted: it is another process.
//
// The meterTickOffscreen runs time the drawing alone for one tick's meter change, drawn in parts
// and as a whole frame, with the parts and pixels drawn per tick.
#include "MorvaneParameters.hpp"
#include "MorvaneUI.hpp"
#include "UIWindow.hpp"

#include <benchmark/benchmark.h>

#include "XvfbServer.hpp"

#include <X11/Xlib.h>
#include <time.h>

#include <cmath>
#include <memory>

namespace {

using namespace DISTRHO;

constexpr double kSeconds = 10.0;
constexpr long kTickNs = 1000000000L / 60;

// The product's editor, counting how often its frame code runs.
class CountingUI : public MorvaneUI {
public:
    long passes = 0;

protected:
    void onNanoDisplay() override
    {
        ++passes;
        MorvaneUI::onNanoDisplay();
    }
};

UI* makeCountingUI()
{
    return new CountingUI;
}

double threadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

hollowave_test::XvfbServer& server()
{
    static hollowave_test::XvfbServer instance("2048x1536x24");
    return instance;
}

// Levels of a drum loop under a pad: each meter moves on every tick.
void setMeters(UIInstance& editor, long tick)
{
    const double t = double(tick) / 60.0;
    const float beat = float(std::fmod(t * 2.0, 1.0));
    const float hit = std::exp(-6.0f * beat);
    editor.parameterChanged(kInPeak, -18.0f + 12.0f * float(std::sin(t * 3.1)) + 0.01f * float(tick % 7));
    editor.parameterChanged(kOutPeak, -20.0f + 10.0f * float(std::sin(t * 2.3)) - 6.0f * hit);
    editor.parameterChanged(kKeyPeak, -40.0f + 36.0f * hit);
    editor.parameterChanged(kReduction, 9.0f * hit + 0.05f * float(tick % 3));
}

void editorWindow(benchmark::State& state, double scale, bool metersMove)
{
    Display* display = server().display();
    if (display == nullptr) {
        state.SkipWithError("no Xvfb server could be started");
        return;
    }
    UISetup setup;
    setup.scaleFactor = scale;
    setup.sampleRate = 48000.0;
    UIInstance editor(setup, &makeCountingUI);
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, editor.getWidth(),
                                              editor.getHeight(), 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    std::unique_ptr<UIWindow> window = UIWindow::create(editor, uintptr_t(parent), nullptr);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    window->show();
    // Settle: the first frame and its exposure are not part of the steady state.
    for (int i = 0; i < 30; ++i) {
        window->idle();
        timespec pause{0, kTickNs};
        nanosleep(&pause, nullptr);
    }
    auto& ui = static_cast<CountingUI&>(editor.ui());
    for (auto _ : state) {
        const long passesBefore = ui.passes;
        const double cpuStart = threadSeconds();
        timespec next;
        clock_gettime(CLOCK_MONOTONIC, &next);
        const timespec start = next;
        const long ticks = long(kSeconds * 60.0);
        for (long tick = 0; tick < ticks; ++tick) {
            if (metersMove)
                setMeters(editor, tick);
            window->idle();
            next.tv_nsec += kTickNs;
            if (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
        timespec end;
        clock_gettime(CLOCK_MONOTONIC, &end);
        const double wall = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
        const double cpu = threadSeconds() - cpuStart;
        state.counters["core_percent"] = 100.0 * cpu / wall;
        state.counters["display_passes"] = double(ui.passes - passesBefore);
        state.counters["cpu_ms_per_tick"] = 1000.0 * cpu / double(ticks);
    }
    window.reset();
    XDestroyWindow(display, parent);
    XSync(display, False);
}

// The drawing alone, offscreen: one tick's meter change drawn in parts, and a whole frame.
void meterTickOffscreen(benchmark::State& state, double scale, bool whole)
{
    UISetup setup;
    setup.scaleFactor = scale;
    UIInstance editor(setup, &makeCountingUI);
    editor.renderChanges();
    long tick = 0;
    double pixels = 0.0, parts = 0.0;
    for (auto _ : state) {
        setMeters(editor, tick++);
        if (whole) {
            benchmark::DoNotOptimize(editor.render().data());
            pixels += double(editor.getWidth()) * editor.getHeight();
            parts += 1.0;
        } else {
            const DGL::DamageRegion& changed = editor.renderChanges();
            for (int i = 0; i < changed.count(); ++i)
                pixels += double(changed[i].area());
            parts += changed.count();
        }
    }
    state.counters["pixels_per_tick"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
    state.counters["parts_per_tick"] = benchmark::Counter(parts, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(meterTickOffscreen, parts_900x650, 1.0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(meterTickOffscreen, parts_1800x1300, 2.0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(meterTickOffscreen, whole_900x650, 1.0, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(editorWindow, meters_900x650, 1.0, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(editorWindow, meters_scale2_1800x1300, 2.0, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(editorWindow, nothing_changes_900x650, 1.0, false)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
