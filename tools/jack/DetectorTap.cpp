/*
 * Measures the detector signal of one ring block and returns the larger peak of its two channels,
 * with one filter per channel kept between calls until reset() clears their state.
 */
#include "DetectorTap.hpp"

#include <cmath>

namespace hollowave::live {

float DetectorTap::blockPeak(const AudioBlock& block, const DetectorSettings& settings) noexcept
{
    if (block.sampleRate <= 0.0)
        return 0.0f;
    const float* channels[2] = {settings.listensToMain ? block.mainLeft : block.keyLeft,
                                settings.listensToMain ? block.mainRight : block.keyRight};
    // Decibels to a linear factor: -20 dB gives 0.1, 0 dB gives 1.
    const double gain = std::pow(10.0, settings.gainDb / 20.0);
    double peak = 0.0;
    for (int c = 0; c < 2; ++c) {
        SvfSection& filter = fFilters[c];
        filter.setBandPass(settings.frequencyHz, settings.widthOctaves, block.sampleRate);
        for (uint32_t i = 0; i < block.frames; ++i) {
            const double x = double(channels[c][i]) * gain;
            // The filter ticks even when its output goes unused, so its state keeps following the
            // signal.
            const double y = filter.tick(x);
            const double level = std::fabs(settings.filtered ? y : x);
            if (level > peak) // a NaN never wins
                peak = level;
        }
    }
    return float(peak);
}

void DetectorTap::reset() noexcept
{
    for (SvfSection& filter : fFilters)
        filter.clearState();
}

} // namespace hollowave::live
