#include "ZoneResponse.hpp"

#include "DecibelMath.hpp"
#include "SvfSection.hpp"

#include <algorithm>
#include <cmath>
#include <complex>

namespace hollowave::analysis {

namespace {

// The bilinear transform maps the digital frequency f to the analog frequency tan(pi f / rate);
// divided by the design's prewarped g, the bell's normalised analog prototype applies:
//   H(s) = (s^2 + k A^2 s + 1) / (s^2 + k s + 1) with k = 1 / (Q A), A = 10^(-reduction / 40),
// which is x + m band with m = (A^2 - 1) k, the section's bell output.
std::complex<double> bellResponse(const SvfSection& bell, double g, double atHz, double sampleRate) noexcept
{
    const double nyquistGuard = std::min(atHz, 0.4999 * sampleRate);
    const double omega = std::tan(kPi * std::max(nyquistGuard, 0.0) / sampleRate) / g;
    const std::complex<double> s(0.0, omega);
    const std::complex<double> denominator = s * s + bell.k * s + 1.0;
    return 1.0 + bell.m * s / denominator;
}

} // namespace

double zoneGainDb(const ZoneShape& shape, double reductionDb, double atHz) noexcept
{
    const double reduction = std::max(reductionDb, 0.0);
    SvfSection bell;
    bell.setBell(shape.frequencyHz, shape.widthOctaves, reduction, shape.sampleRate);
    const double g = SvfSection::prewarp(shape.frequencyHz, shape.sampleRate);
    const std::complex<double> y = bellResponse(bell, g, atHz, shape.sampleRate);
    // The full-band gain as the engine computes it.
    const double flat = double(floatExp10(-0.05f * float(reduction)));
    const double mode = std::clamp(shape.modeShare, 0.0, 1.0);
    const double magnitude = std::abs(y + mode * (flat - y));
    return 20.0 * std::log10(std::max(magnitude, 1e-9));
}

ZoneBand zoneBand(const ZoneShape& shape) noexcept
{
    const double lowest = 15.0;
    const double highest = 0.42 * shape.sampleRate;
    const double centre = std::clamp(shape.frequencyHz, lowest, highest);
    const double half = std::pow(2.0, 0.5 * shape.widthOctaves);
    return {std::max(centre / half, lowest), centre, std::min(centre * half, highest)};
}

std::vector<double> logFrequencies(double lowHz, double highHz, size_t count)
{
    std::vector<double> frequencies(count);
    const double span = std::log(highHz / lowHz);
    for (size_t i = 0; i < count; ++i)
        frequencies[i] = count > 1 ? lowHz * std::exp(span * double(i) / double(count - 1)) : lowHz;
    return frequencies;
}

void zoneCurve(const ZoneShape& shape, double reductionDb, const std::vector<double>& frequencies,
               std::vector<float>& gainsDb)
{
    gainsDb.resize(frequencies.size());
    for (size_t i = 0; i < frequencies.size(); ++i)
        gainsDb[i] = float(zoneGainDb(shape, reductionDb, frequencies[i]));
}

} // namespace hollowave::analysis
