#include "BandEnergies.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace hollowave::analysis {

namespace {

// The smallest power of two covering 85 ms: a bin width near 12 Hz at 44.1 and 48 kHz, fine
// enough to tell 40 Hz from 63 Hz, with frames still short beside a kick or a syllable.
uint32_t frameLengthFor(double sampleRate)
{
    uint32_t length = 256;
    while (length < sampleRate * 0.085 && length < (1u << 20))
        length *= 2;
    return length;
}

} // namespace

BandEnergyAnalyzer::BandEnergyAnalyzer(double sampleRate)
    : fSampleRate(sampleRate), fFft(frameLengthFor(sampleRate)), fWindow(fFft.size()), fReal(fFft.size()),
      fImaginary(fFft.size())
{
    const uint32_t length = fFft.size();
    double windowPower = 0.0;
    for (uint32_t n = 0; n < length; ++n) {
        fWindow[n] = float(0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * double(n) / double(length)));
        windowPower += double(fWindow[n]) * fWindow[n];
    }
    // Parseval: the mean square of the windowed frame is the sum of |X|^2 over N^2, and the
    // window's own mean square is divided out, so a steady signal reads its true mean square.
    const double toMeanSquare = 1.0 / (double(length) * windowPower);

    const double binWidth = sampleRate / double(length);
    for (uint32_t bin = 1; bin <= length / 2; ++bin) {
        const double low = (double(bin) - 0.5) * binWidth;
        const double high = (double(bin) + 0.5) * binWidth;
        for (int band = 0; band < kBandCount; ++band) {
            const double overlap = std::min(high, bandUpperEdge(band)) - std::max(low, bandLowerEdge(band));
            if (overlap > 0.0) {
                // Each bin but the last stands for itself and its mirror image.
                const double oneSided = bin < length / 2 ? 2.0 : 1.0;
                fShares.push_back({bin, uint16_t(band), float(overlap / binWidth * oneSided * toMeanSquare)});
            }
        }
    }

    // Half a frame of silence first, so frame i is centred on sample i x hop().
    for (auto& history : fHistory)
        history.assign(length, 0.0f);
    fStored = length / 2;
}

void BandEnergyAnalyzer::addBlock(const float* mainL, const float* mainR, const float* keyL, const float* keyR,
                                  uint32_t frames)
{
    const float* inputs[4] = {mainL, mainR, keyL, keyR};
    const uint32_t length = fFft.size();
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t count = std::min(frames - done, length - fStored);
        for (int c = 0; c < 4; ++c) {
            float* to = fHistory[c].data() + fStored;
            if (inputs[c] != nullptr)
                std::memcpy(to, inputs[c] + done, count * sizeof(float));
            else
                std::memset(to, 0, count * sizeof(float));
        }
        fStored += count;
        done += count;
        if (fStored == length) {
            analyseFrame();
            for (auto& history : fHistory)
                std::memmove(history.data(), history.data() + hop(), (length - hop()) * sizeof(float));
            fStored = length - hop();
        }
    }
}

void BandEnergyAnalyzer::analyseFrame()
{
    BandFrame frame;
    float mainTotal = 0.0f;
    bandPowers(fHistory[0].data(), fHistory[1].data(), frame.main, mainTotal);
    bandPowers(fHistory[2].data(), fHistory[3].data(), frame.key, frame.keyPower);
    fFrames.push_back(frame);
}

namespace {

// A non-finite sample reads as silence, as in the engine, instead of spoiling the frame; the
// test is a comparison (false for a NaN) and the arrays never overlap, so the loop vectorises.
void windowed(const float* __restrict left, const float* __restrict right, const float* __restrict window,
              float* __restrict real, float* __restrict imaginary, size_t length)
{
    for (size_t n = 0; n < length; ++n) {
        real[n] = std::fabs(left[n]) <= FLT_MAX ? left[n] * window[n] : 0.0f;
        imaginary[n] = std::fabs(right[n]) <= FLT_MAX ? right[n] * window[n] : 0.0f;
    }
}

} // namespace

// Both channels in one transform: with z = left + i right, |L[k]|^2 + |R[k]|^2 is
// (|Z[k]|^2 + |Z[N-k]|^2) / 2.
void BandEnergyAnalyzer::bandPowers(const float* left, const float* right, BandPowers& powers, float& total)
{
    const uint32_t length = fFft.size();
    windowed(left, right, fWindow.data(), fReal.data(), fImaginary.data(), length);
    fFft.transform(fReal.data(), fImaginary.data());
    powers.fill(0.0f);
    uint32_t lastBin = 0;
    float binPower = 0.0f;
    for (const BinShare& share : fShares) {
        if (share.bin != lastBin) {
            const uint32_t mirror = length - share.bin;
            binPower = 0.5f * (fReal[share.bin] * fReal[share.bin] + fImaginary[share.bin] * fImaginary[share.bin] +
                               fReal[mirror] * fReal[mirror] + fImaginary[mirror] * fImaginary[mirror]);
            lastBin = share.bin;
        }
        powers[share.band] += binPower * share.share;
    }
    // The frame's whole mean square within the bands: what the key's activity is read from.
    total = 0.0f;
    for (float power : powers)
        total += power;
}

} // namespace hollowave::analysis
