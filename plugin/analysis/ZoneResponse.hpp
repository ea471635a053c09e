// What the zone does to the main signal, frequency by frequency: the magnitude response of the
// engine's own cut (the bell of SvfSection, designed as the engine designs it, prewarp and width
// limits included) at a given reduction, blended towards the flat full-band gain by the mode
// share as the engine blends its outputs. Used to draw the cut and, later, to reason about it.
//
// Pure functions of their arguments: safe on any thread, no allocation except the curve helper.
#pragma once

#include <cstddef>
#include <vector>

namespace hollowave::analysis {

struct ZoneShape {
    double frequencyHz = 80.0; // the zone's centre
    double widthOctaves = 2.5; // the zone's width
    double modeShare = 0.0;    // 0: the band alone (the bell), 1: full band (a flat gain)
    double sampleRate = 48000.0;
};

// The zone's gain in dB at `atHz` while the engine reduces by `reductionDb` (0 or more): the
// bell's response on the unit circle, mixed with the full-band gain as `y + mode (x F - y)`.
double zoneGainDb(const ZoneShape& shape, double reductionDb, double atHz) noexcept;

// The band the zone acts on, as drawn: its centre and its edges half the width away on each
// side, in Hz, limited to what the engine's design can reach (15 Hz to 0.42 of the rate).
struct ZoneBand {
    double lowHz;
    double centreHz;
    double highHz;
};
ZoneBand zoneBand(const ZoneShape& shape) noexcept;

// `count` frequencies spaced evenly on a logarithmic axis from `lowHz` to `highHz` inclusive.
std::vector<double> logFrequencies(double lowHz, double highHz, size_t count);

// zoneGainDb at every frequency of `frequencies` into `gainsDb` (same length).
void zoneCurve(const ZoneShape& shape, double reductionDb, const std::vector<double>& frequencies,
               std::vector<float>& gainsDb);

} // namespace hollowave::analysis
