// The engine's detector level, replayed off the audio thread for settings that hold still:
// detector gain, the band-pass when the detector is filtered, the louder channel, and the
// envelope that follows a rise at once and falls with a 15 ms one-pole. The same steps the
// engine takes, with the same filter section; the design happens once since nothing moves.
// It records the level in dB (floored at -90 dB, as the engine's) once per millisecond, the
// loudest of that millisecond, which is what Learn reads events, gaps, onsets and decays from.
#pragma once

#include "SvfSection.hpp"

#include <cstdint>
#include <vector>

namespace hollowave::analysis {

struct DetectorSettings {
    double gainDb = 0.0;
    bool filtered = true;
    double bandFrequency = 1000.0; // Hz
    double bandWidth = 1.0;        // octaves
};

class DetectorTrace {
public:
    DetectorTrace(double sampleRate, const DetectorSettings& settings);

    void addBlock(const float* left, const float* right, uint32_t frames);

    // One value per whole millisecond fed so far.
    const std::vector<float>& levelsDb() const { return fLevelsDb; }
    static constexpr double kStepSeconds = 0.001;

private:
    double fGain;
    bool fFiltered;
    SvfSection fFilter[2];
    double fEnvelopeRelease;
    double fEnvelope = 0.0;
    double fStepLoudest = 0.0;
    uint32_t fSamplesPerStep;
    uint32_t fInStep = 0;
    std::vector<float> fLevelsDb;
};

} // namespace hollowave::analysis
