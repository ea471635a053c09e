// Band energies of the main input and the key over time: a short-time Fourier analysis (Hann
// window about 85 ms long, half overlapping) whose power spectra are summed into third-octave
// bands (ThirdOctaveBands.hpp), both channels' power together. A bin straddling two bands gives
// each the share of its width that lies inside it, so the narrow low bands, narrower than a
// bin, still read the energy around them instead of nothing.
//
// Fed stereo blocks of any length as they come; keeps one row of band powers per analysis
// frame (about 47 rows a second, 27 bands each). Allocates as it grows: never on the audio
// thread.
#pragma once

#include "Fft.hpp"
#include "ThirdOctaveBands.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace hollowave::analysis {

using BandPowers = std::array<float, kBandCount>;

struct BandFrame {
    BandPowers main{}; // mean square per band, summed over the two channels
    BandPowers key{};
    float keyPower = 0.0f; // the key's mean square within the bands, both channels summed
};

class BandEnergyAnalyzer {
public:
    explicit BandEnergyAnalyzer(double sampleRate);

    // A missing key (null pointers) reads as silence.
    void addBlock(const float* mainL, const float* mainR, const float* keyL, const float* keyR, uint32_t frames);

    const std::vector<BandFrame>& frames() const { return fFrames; }
    uint32_t frameLength() const { return fFft.size(); }
    uint32_t hop() const { return fFft.size() / 2; }
    double sampleRate() const { return fSampleRate; }

private:
    void analyseFrame();
    void bandPowers(const float* left, const float* right, BandPowers& powers, float& total);

    struct BinShare {
        uint32_t bin;
        uint16_t band;
        float share;
    };

    double fSampleRate;
    ComplexFft fFft;
    std::vector<float> fWindow;
    std::vector<BinShare> fShares;
    std::vector<float> fHistory[4]; // the last frameLength() samples of main L, R, key L, R
    uint32_t fFilled = 0;           // samples in the history since the last frame
    uint32_t fStored = 0;           // samples in the history in all, up to frameLength()
    std::vector<float> fReal, fImaginary;
    std::vector<BandFrame> fFrames;
};

} // namespace hollowave::analysis
