/*
 * Turns a list of per-block reduction values into a filled curve over time and saves it as an
 * image. The largest value sets the dB scale and the number of blocks sets the time scale; the
 * grid, the curve and the average line are then placed with those two. Drawing runs back to front,
 * and PlotPicture's write finishes the picture with a title built from the same figures. An empty
 * list still gives a picture, with the grid but no time labels and no curve.
 */
#include "ReductionPlot.hpp"

#include "PlotPicture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hollowave::render {

namespace {
constexpr unsigned kWidth = 1200;
constexpr unsigned kHeight = 360;
constexpr float kLeft = 64.0f, kRight = 16.0f, kTop = 36.0f, kBottom = 36.0f;
} // namespace

bool writeReductionPlot(const std::string& path, const std::vector<float>& reductionDb, double secondsPerBlock,
                        const DuckSummary& ducks, std::string& error)
{
    PlotPicture picture(kWidth, kHeight);
    DGL::NanoVG& vg = picture.vg;

    const float plotWidth = kWidth - kLeft - kRight;
    const float plotHeight = kHeight - kTop - kBottom;
    const float peak = reductionDb.empty() ? 0.0f : *std::max_element(reductionDb.begin(), reductionDb.end());
    // A peak of 7.2 dB gives a range of 9 dB. The floor of 6 dB keeps a slight reduction from
    // filling the whole height, and keeps the divisions by range below away from zero.
    const float range = std::max(6.0f, std::ceil(peak / 3.0f) * 3.0f); // whole 3 dB steps
    const double seconds = double(reductionDb.size()) * secondsPerBlock;

    // dB grid, 0 at the top.
    vg.fontSize(13.0f);
    vg.textAlign(DGL::NanoVG::Align(DGL::NanoVG::ALIGN_RIGHT | DGL::NanoVG::ALIGN_MIDDLE));
    for (float db = 0.0f; db <= range + 0.01f; db += 3.0f) {
        const float y = kTop + plotHeight * db / range;
        vg.beginPath();
        vg.moveTo(kLeft, y);
        vg.lineTo(kLeft + plotWidth, y);
        vg.strokeColor(42, 55, 70);
        vg.strokeWidth(1.0f);
        vg.stroke();
        char label[16];
        // Zero gets its own format, so the top line reads "0 dB" and not "-0 dB".
        std::snprintf(label, sizeof label, db > 0.0f ? "-%.0f dB" : "%.0f dB", db);
        vg.fillColor(150, 165, 180);
        vg.text(kLeft - 8.0f, y, label);
    }

    // Time axis: a label at about every tenth of the length, on whole seconds.
    const double step = std::max(1.0, std::round(seconds / 10.0));
    vg.textAlign(DGL::NanoVG::Align(DGL::NanoVG::ALIGN_CENTER | DGL::NanoVG::ALIGN_TOP));
    // The test on seconds keeps an empty render from dividing zero by zero when x is worked out.
    for (double t = 0.0; seconds > 0.0 && t <= seconds; t += step) {
        const float x = kLeft + float(plotWidth * t / seconds);
        char label[24];
        std::snprintf(label, sizeof label, "%.0f s", t);
        vg.fillColor(150, 165, 180);
        vg.text(x, kTop + plotHeight + 8.0f, label);
    }

    // The curve: for each pixel column the largest reduction of its blocks, as a filled area.
    if (!reductionDb.empty()) {
        vg.beginPath();
        vg.moveTo(kLeft, kTop);
        const size_t columns = size_t(plotWidth);
        for (size_t column = 0; column < columns; ++column) {
            // Integer arithmetic shares the blocks among 1120 columns. With 5000 blocks, column 0
            // covers blocks 0 to 3. With 100 blocks, column 5 would get an empty span from 0 to 0,
            // so last is raised to first + 1 and neighbouring columns repeat the same block.
            const size_t first = column * reductionDb.size() / columns;
            const size_t last = std::max(first + 1, (column + 1) * reductionDb.size() / columns);
            // Taking the largest value, not the mean, keeps a duck of a single block visible when
            // many blocks share a column.
            float largest = 0.0f;
            for (size_t i = first; i < last && i < reductionDb.size(); ++i)
                largest = std::max(largest, reductionDb[i]);
            vg.lineTo(kLeft + float(column) + 0.5f, kTop + plotHeight * std::min(largest, range) / range);
        }
        // Returning to the 0 dB line at the right edge lets closePath run back along the top, so
        // the fill lies between 0 dB and the curve.
        vg.lineTo(kLeft + plotWidth, kTop);
        vg.closePath();
        vg.fillColor(255, 170, 60, 200);
        vg.fill();
    }

    // The ducks' average depth across the plot, so the eye can tell a full duck from a graze.
    if (ducks.ducks > 0) {
        const float y = kTop + plotHeight * std::min(float(ducks.averageDepthDb), range) / range;
        vg.beginPath();
        vg.moveTo(kLeft, y);
        vg.lineTo(kLeft + plotWidth, y);
        vg.strokeColor(120, 200, 255, 220);
        vg.strokeWidth(1.5f);
        vg.stroke();
    }

    char title[200];
    const double minutes = seconds / 60.0;
    if (ducks.ducks > 0)
        std::snprintf(title, sizeof title,
                      "gain reduction over %.1f s: %u ducks (%.0f a minute), %.1f dB deep on average (line), "
                      "%.1f dB at most; %u of %u recover, in %.2f s",
                      seconds, ducks.ducks, minutes > 0.0 ? ducks.ducks / minutes : 0.0, ducks.averageDepthDb, peak,
                      ducks.recovered, ducks.ducks, ducks.medianRecoverySeconds);
    else
        std::snprintf(title, sizeof title, "gain reduction over %.1f s: none", seconds);
    return picture.write(path, kLeft, kTop / 2.0f, title, error);
}

} // namespace hollowave::render
