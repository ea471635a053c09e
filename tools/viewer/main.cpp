// hollowave-viewer: the editor in a top-level X11 window, without a host. It replays the meters
// of a hollowave-render report so the panel can be watched moving, and prints every edit the
// editor sends, one line each, for people and for the window tests:
//   ready <window id>
//   begin <index> <symbol> | set <index> <symbol> <value> | end <index> <symbol>
#include "MeterReport.hpp"
#include "MorvaneParameters.hpp"
#include "UIWindow.hpp"
#include "WindowScale.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace DISTRHO;

volatile std::sig_atomic_t gStop = 0;

void onSignal(int) { gStop = 1; }

const char kUsage[] = "usage: hollowave-viewer [--report REPORT.csv] [--block-ms MS] [--size WxH]\n"
                      "  --report    per-block meters from hollowave-render --report, replayed in a loop\n"
                      "  --block-ms  duration of one report row (default 10.667: 512 frames at 48 kHz)\n"
                      "  --size      initial window size in pixels (default 900x650 times the scale)\n";

class PrintingHost : public UIHost {
public:
    void editParameter(uint32_t index, bool started) override
    {
        std::printf("%s %u %s\n", started ? "begin" : "end", index, symbolOf(index));
        std::fflush(stdout);
    }
    void setParameterValue(uint32_t index, float value) override
    {
        std::printf("set %u %s %.6g\n", index, symbolOf(index), static_cast<double>(value));
        std::fflush(stdout);
    }

private:
    static const char* symbolOf(uint32_t index) { return index < kParameterCount ? kParameterTable[index].symbol : "?"; }
};

struct ViewerOptions {
    std::string report;
    double blockMs = 512.0 * 1000.0 / 48000.0;
    unsigned width = 0;
    unsigned height = 0;
};

bool parseOptions(int argc, char** argv, ViewerOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        char* end = nullptr;
        if (std::strcmp(argv[i - 1], "--report") == 0) {
            options.report = value;
        } else if (std::strcmp(argv[i - 1], "--block-ms") == 0) {
            options.blockMs = std::strtod(value, &end);
            if (end == value || *end != '\0' || !(options.blockMs > 0.01 && options.blockMs < 10000.0))
                return false;
        } else if (std::strcmp(argv[i - 1], "--size") == 0) {
            if (std::sscanf(value, "%ux%u", &options.width, &options.height) != 2 || options.width < 16 ||
                options.height < 16 || options.width > 8192 || options.height > 8192)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    ViewerOptions options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    hollowave::MeterReport report;
    if (!options.report.empty()) {
        std::ifstream in(options.report);
        if (!in) {
            std::fprintf(stderr, "hollowave-viewer: cannot read %s\n", options.report.c_str());
            return 1;
        }
        report = hollowave::readMeterReport(in);
        if (report.rejectedLines > 0)
            std::fprintf(stderr, "hollowave-viewer: skipped %d unreadable lines of %s\n", report.rejectedLines,
                         options.report.c_str());
    }

    PrintingHost host;
    UISetup setup;
    setup.host = &host;
    setup.sampleRate = 48000.0;
    // A connection held open from here on: the scale query's own connection closes again, and
    // a server without other clients (a fresh Xvfb) resets as its last client leaves, refusing
    // the window's connection meanwhile.
    Display* const keepAlive = XOpenDisplay(nullptr);
    setup.scaleFactor = windowScaleFactor(0);
    UIInstance editor(setup);
    if (options.width != 0)
        editor.setSize(options.width, options.height);

    std::unique_ptr<UIWindow> window = UIWindow::create(editor, 0, "Morvane Hollowave");
    if (!window) {
        std::fprintf(stderr, "hollowave-viewer: cannot open a window (is DISPLAY set?)\n");
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    window->show();
    window->idle();
    std::printf("ready 0x%lx\n", static_cast<unsigned long>(window->nativeHandle()));
    std::fflush(stdout);

    // Meters reach a real editor on a 16 ms tick; the replay does the same, showing the latest row
    // that the elapsed time has reached.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    size_t lastRow = static_cast<size_t>(-1);
    while (!gStop && !window->isClosed()) {
        window->waitForEvents(16);
        if (!report.frames.empty()) {
            const double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            const size_t row = static_cast<size_t>(elapsedMs / options.blockMs) % report.frames.size();
            if (row != lastRow) {
                const hollowave::MeterFrame& f = report.frames[row];
                editor.parameterChanged(kInPeak, f.inPeak);
                editor.parameterChanged(kOutPeak, f.outPeak);
                editor.parameterChanged(kKeyPeak, f.keyPeak);
                editor.parameterChanged(kReduction, f.reduction);
                lastRow = row;
            }
        }
        window->idle();
    }
    window.reset();
    if (keepAlive != nullptr)
        XCloseDisplay(keepAlive);
    return 0;
}
