// The third-octave bands Learn measures in: the base-ten series of IEC 61260-1:2014 (ANSI
// S1.11), centres 1000 Hz x 10^(x/10) and edges a twentieth of a decade either side, from the
// band named 31.5 Hz to the one named 12.5 kHz, which spans the zone's whole frequency range.
// Third octaves follow the ear's critical bands closely above about 500 Hz and are the scale
// audio analysers and room equalisers read, so a proposal in them reads as a user expects.
#pragma once

#include <cmath>

namespace hollowave::analysis {

constexpr int kBandCount = 27;
constexpr int kFirstBandIndex = -15; // x of the band named 31.5 Hz

inline double bandCentre(int band) { return 1000.0 * std::pow(10.0, double(band + kFirstBandIndex) / 10.0); }
inline double bandLowerEdge(int band) { return bandCentre(band) * std::pow(10.0, -1.0 / 20.0); }
inline double bandUpperEdge(int band) { return bandCentre(band) * std::pow(10.0, 1.0 / 20.0); }

// The band whose edges hold `frequency`, or -1 outside the series.
inline int bandOf(double frequency)
{
    if (!(frequency > 0.0))
        return -1;
    const int band = int(std::lround(10.0 * std::log10(frequency / 1000.0))) - kFirstBandIndex;
    return band >= 0 && band < kBandCount ? band : -1;
}

} // namespace hollowave::analysis
