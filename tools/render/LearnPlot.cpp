/*
 * Draws band levels in dB over a logarithmic frequency axis and saves them as an image.
 * writeLearnPlot first finds the loudest band, because the dB scale hangs from it, then paints
 * back to front: shaded columns, grid, curves, title. Shapes are placed through xOf for Hz and the
 * local yOf for dB, which keeps the layers aligned. The canvas comes from PlotPicture, whose write
 * call ends the drawing and so has to come last.
 */
#include "LearnPlot.hpp"

#include "MorvaneParameters.hpp"
#include "PlotPicture.hpp"
#include "ZoneResponse.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hollowave::render {

namespace {

constexpr unsigned kWidth = 1200;
constexpr unsigned kHeight = 420;
constexpr float kLeft = 64.0f, kRight = 16.0f, kTop = 44.0f, kBottom = 36.0f;
constexpr double kLowHz = 20.0, kHighHz = 20000.0;
constexpr float kRangeDb = 60.0f; // shown under the loudest band

// Equal frequency ratios get equal widths: 20 Hz lands at x = 64, 200 Hz a third of the way along
// at about 437, and 20 kHz at 1184. Nothing is clamped, so a frequency outside that range lands
// outside the plot area; hz must be above zero for the logarithm.
float xOf(double hz)
{
    return kLeft + float((kWidth - kLeft - kRight) * std::log(hz / kLowHz) / std::log(kHighHz / kLowHz));
}

} // namespace

std::string learnPlotPath(const std::string& plotPath)
{
    const size_t slash = plotPath.find_last_of('/');
    const size_t dot = plotPath.find_last_of('.');
    // A dot counts as an extension only after the last slash: "runs.v2/cut" has its last dot in
    // the folder name, so it becomes "runs.v2/cut-learn.png".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? plotPath.substr(0, dot) + "-learn" + plotPath.substr(dot) : plotPath + "-learn.png";
}

bool writeLearnPlot(const std::string& path, const analysis::LearnProposal& proposal, const float* values,
                    double sampleRate, bool withKey, std::string& error)
{
    using namespace analysis;
    const LearnSpectra& spectra = proposal.spectra;
    PlotPicture picture(kWidth, kHeight);
    DGL::NanoVG& vg = picture.vg;

    const float plotHeight = kHeight - kTop - kBottom;
    // Starting at -120 dB gives the scale a defined top even when the bands are all quieter than
    // that.
    float loudest = -120.0f;
    for (int b = 0; b < kBandCount; ++b)
        loudest = std::max({loudest, spectra.keyDb[size_t(b)], spectra.mainDb[size_t(b)]});
    // Rounds up to a whole 6 dB step: a loudest band of -13.2 dB gives a top of -12 dB, and the
    // scale then runs down to -72 dB.
    const float top = std::ceil(loudest / 6.0f) * 6.0f;
    // With a top of -12 dB, a level of -42 dB falls halfway down, at y = 214. The clamp holds
    // quieter levels on the bottom edge, out of the frequency labels.
    auto yOf = [&](float db) { return kTop + plotHeight * std::clamp((top - db) / kRangeDb, 0.0f, 1.0f); };

    // The zone and the detector's band, as shaded columns behind the curves.
    auto shade = [&](int first, int last, int r, int g, int b, int a, const char* label, float labelY) {
        vg.beginPath();
        const float x0 = xOf(bandLowerEdge(first)), x1 = xOf(bandUpperEdge(last));
        vg.rect(x0, kTop, x1 - x0, plotHeight);
        vg.fillColor(r, g, b, a);
        vg.fill();
        vg.fontSize(12.0f);
        vg.textAlign(DGL::NanoVG::Align(DGL::NanoVG::ALIGN_LEFT | DGL::NanoVG::ALIGN_TOP));
        vg.fillColor(r, g, b);
        vg.text(x0 + 4.0f, labelY, label);
    };
    // The two labels sit at opposite ends of their columns, so they stay apart where the zone and
    // the detector's band overlap.
    shade(spectra.zoneFirst, spectra.zoneLast, 255, 170, 60, 40, "zone", kTop + 4.0f);
    if (withKey)
        shade(spectra.keyFirst, spectra.keyLast, 120, 200, 255, 30, "detector", kTop + plotHeight - 18.0f);

    // Grid: dB every 12 under the top, and the octave frequencies.
    vg.fontSize(13.0f);
    vg.strokeWidth(1.0f);
    vg.textAlign(DGL::NanoVG::Align(DGL::NanoVG::ALIGN_RIGHT | DGL::NanoVG::ALIGN_MIDDLE));
    // Six lines, the last 60 dB under the top; the extra 0.01 keeps rounding from dropping it.
    for (float db = top; db >= top - kRangeDb - 0.01f; db -= 12.0f) {
        vg.beginPath();
        vg.moveTo(kLeft, yOf(db));
        vg.lineTo(kWidth - kRight, yOf(db));
        vg.strokeColor(42, 55, 70);
        vg.stroke();
        char label[16];
        std::snprintf(label, sizeof label, "%.0f dB", double(db));
        vg.fillColor(150, 165, 180);
        vg.text(kLeft - 8.0f, yOf(db), label);
    }
    vg.textAlign(DGL::NanoVG::Align(DGL::NanoVG::ALIGN_CENTER | DGL::NanoVG::ALIGN_TOP));
    for (double hz : {31.5, 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0}) {
        vg.beginPath();
        vg.moveTo(xOf(hz), kTop);
        vg.lineTo(xOf(hz), kTop + plotHeight);
        vg.strokeColor(42, 55, 70);
        vg.stroke();
        char label[16];
        std::snprintf(label, sizeof label, hz < 1000.0 ? "%.0f" : "%.0fk", hz < 1000.0 ? hz : hz / 1000.0);
        vg.fillColor(150, 165, 180);
        vg.text(xOf(hz), kTop + plotHeight + 8.0f, label);
    }

    // A curve through the band centres.
    auto curve = [&](auto levelAt, int r, int g, int b, float width) {
        vg.beginPath();
        for (int band = 0; band < kBandCount; ++band) {
            const float x = xOf(bandCentre(band)), y = yOf(levelAt(band));
            band == 0 ? vg.moveTo(x, y) : vg.lineTo(x, y);
        }
        vg.strokeColor(r, g, b);
        vg.strokeWidth(width);
        vg.stroke();
    };
    curve([&](int b) { return spectra.keyDb[size_t(b)]; }, 255, 170, 60, 2.5f);
    curve([&](int b) { return spectra.mainDb[size_t(b)]; }, 120, 200, 255, 2.5f);
    // The main as the proposed cut leaves it at full depth.
    ZoneShape shape;
    shape.frequencyHz = values[DISTRHO::kFrequency];
    // The qualifier matters here: plain kWidth in this file is the picture's width in pixels, not
    // the parameter's index.
    shape.widthOctaves = values[DISTRHO::kWidth];
    shape.modeShare = values[DISTRHO::kMode];
    shape.sampleRate = sampleRate;
    const double depth = values[DISTRHO::kDepth];
    // A gain in dB adds to a level in dB: a band at -20 dB with a gain of -6 dB is drawn at -26
    // dB.
    curve([&](int b) { return spectra.mainDb[size_t(b)] + float(zoneGainDb(shape, depth, bandCentre(b))); }, 130, 230,
          140, 1.5f);

    char title[240];
    std::snprintf(title, sizeof title,
                  "Learn: %s (orange), %s (blue), the main under the proposed cut (green): %.0f Hz, %.1f oct, %.0f dB deep",
                  withKey ? "the key while it plays" : "the main's peaks", withKey ? "the main meanwhile" : "its body",
                  double(values[DISTRHO::kFrequency]), double(values[DISTRHO::kWidth]), depth);
    return picture.write(path, kLeft, kTop / 2.0f, title, error);
}

} // namespace hollowave::render
