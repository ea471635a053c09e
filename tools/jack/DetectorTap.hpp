// The detector's level as the window shows it: the key (or the main input, when the detector
// listens to it) times the key gain, through the detector's band-pass when its filter is on,
// the filter designed as the engine designs it (SvfSection). Runs on the window's thread over
// the copies the audio thread put in the ring, so the audio thread does no extra work for it.
#pragma once

#include "AudioBlockRing.hpp"
#include "SvfSection.hpp"

namespace hollowave::live {

struct DetectorSettings {
    bool listensToMain = false; // source
    bool filtered = true;       // key_filter
    double frequencyHz = 80.0;  // the key band (the zone's when linked)
    double widthOctaves = 2.5;
    double gainDb = 0.0;        // key_gain
};

class DetectorTap {
public:
    // The largest magnitude of the detector signal over the block (linear, 0 for silence).
    float blockPeak(const AudioBlock& block, const DetectorSettings& settings) noexcept;
    void reset() noexcept;

private:
    SvfSection fFilters[2];
};

} // namespace hollowave::live
