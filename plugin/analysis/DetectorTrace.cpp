/*
 * Turns stereo blocks into a list of levels in dB. The constructor fixes the gain, filters and
 * time constants; addBlock carries the envelope, the step's peak and its sample count from call to
 * call, so block lengths don't affect the result.
 */
#include "DetectorTrace.hpp"

#include <algorithm>
#include <cmath>

namespace hollowave::analysis {

namespace {

constexpr double kFloorDb = -90.0;

} // namespace

// At 48 kHz a step is 48 samples, at 44.1 kHz 44. The minimum of 1 keeps the step counter, which
// is compared after its increment, able to match.
DetectorTrace::DetectorTrace(double sampleRate, const DetectorSettings& settings)
    : fGain(double(float(std::pow(10.0f, 0.05f * float(settings.gainDb))))), fFiltered(settings.filtered),
      fEnvelopeRelease(std::exp(-1.0 / (0.015 * sampleRate))),
      fSamplesPerStep(std::max<uint32_t>(1, uint32_t(std::lround(sampleRate * kStepSeconds))))
{
    for (SvfSection& section : fFilter)
        section.setBandPass(settings.bandFrequency, settings.bandWidth, sampleRate);
}

void DetectorTrace::addBlock(const float* left, const float* right, uint32_t frames)
{
    for (uint32_t i = 0; i < frames; ++i) {
        // The engine reads a non-finite sample as silence; so does its replay.
        const double gl = std::isfinite(left[i]) ? double(left[i]) * fGain : 0.0;
        const double gr = std::isfinite(right[i]) ? double(right[i]) * fGain : 0.0;
        const double fl = fFilter[0].tick(gl);
        const double fr = fFilter[1].tick(gr);
        const double level = fFiltered ? std::max(std::fabs(fl), std::fabs(fr)) : std::max(std::fabs(gl), std::fabs(gr));
        if (fEnvelope < level)
            fEnvelope = level;
        else
            fEnvelope = (1.0 - fEnvelopeRelease) * level + fEnvelopeRelease * fEnvelope;
        fStepLoudest = std::max(fStepLoudest, fEnvelope);
        if (++fInStep == fSamplesPerStep) {
            // The inner limit keeps log10 away from zero: silence gives -600 dB, which the floor
            // raises to -90.
            fLevelsDb.push_back(float(std::max(kFloorDb, 20.0 * std::log10(std::max(fStepLoudest, 1e-30)))));
            fStepLoudest = 0.0;
            fInStep = 0;
        }
    }
}

} // namespace hollowave::analysis
