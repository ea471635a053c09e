// A deliberately plain transcription of the ducking engine's per-sample recipe: every design on
// every 16th sample, the logarithm and the power of ten on every sample, no block-level
// shortcuts, no flushing of tiny smoothed values. The real engine skips work that cannot change
// a result; tests run both on the same material and require the same output samples and meters.
// Its exponentials are the engine's own (DeterministicMath.hpp), as the designs' are.
#pragma once

#include "DecibelMath.hpp"
#include "DeterministicMath.hpp"
#include "EngineControls.hpp"
#include "SvfSection.hpp"

#include <cmath>
#include <cstdint>

namespace hollowave::reference {

// Computes the ducked output one sample at a time: read conditions the inputs, the detector turns
// the key into an envelope, and the gain curve, hold and attack/release turn that into
// reductionDb. That one value drives both the bell filters and the full-band gain, and the output
// stage then blends dry, wet and monitor signals. Write the controls and call reset before
// process, so that the bands start on their settings rather than glide there. Filter states,
// glides and the sample counter carry over between process calls, while the meters describe the
// latest call.
struct ReferenceEngine {
    EngineControls controls; // the defaults until a test writes its own
    double sampleRate = 48000;
    // The envelope is a linear amplitude; both reductions are positive decibel amounts, so 6 means
    // 6 dB quieter. holdSamples is the hold time left and may be fractional.
    double envelope = 0, reductionDb = 0, heldReductionDb = 0, holdSamples = 0;
    double smoothMix = 0, smoothOutputGain = 1, smoothZoneFrequency = 90, smoothZoneWidth = 2;
    uint32_t sampleCounter = 0;
    SvfSection zoneFilter[2], keyFilter[2];
    float meterInPeak = -90, meterOutPeak = -90, meterKeyPeak = -90, meterReduction = 0;
    double smoothKeyFrequency = 90, smoothKeyWidth = 2;
    // The three weights start at 1, 0, 0 and glide with the same coefficient towards targets that
    // sum to 1, so a monitor switch is a crossfade whose weights keep adding up to 1, apart from
    // rounding.
    double normalWeight = 1, keyListenWeight = 0, differenceWeight = 0, smoothMode = 0;

    void reset(double rate)
    {
        // The finite check turns away NaN and infinity; 7999 falls back to 48000 while 8000 is
        // accepted.
        sampleRate = (std::isfinite(rate) && rate >= 8000) ? rate : 48000;
        envelope = reductionDb = heldReductionDb = holdSamples = smoothMix = 0;
        smoothOutputGain = 1;
        smoothZoneFrequency = controls[Control::frequency];
        smoothZoneWidth = controls[Control::width];
        // A counter of 0 makes the next sample redesign all four filters, so coefficients from an
        // earlier rate or setting are replaced before any tick.
        sampleCounter = 0;
        smoothKeyFrequency = controls[Control::link] > 0.5f ? controls[Control::frequency] : controls[Control::keyFrequency];
        smoothKeyWidth = controls[Control::link] > 0.5f ? controls[Control::width] : controls[Control::keyWidth];
        normalWeight = 1;
        keyListenWeight = differenceWeight = 0;
        smoothMode = controls[Control::mode];
        for (SvfSection* s : {&zoneFilter[0], &zoneFilter[1], &keyFilter[0], &keyFilter[1]})
            s->ic1eq = s->ic2eq = 0;
        meterInPeak = meterOutPeak = meterKeyPeak = -90;
        meterReduction = 0;
    }

    // Returns one conditioned input sample: silence for a null array, a null channel or a
    // non-finite value, otherwise the value clamped to plus or minus 64. Everything after it can
    // therefore count on finite input.
    static double read(const float* const* inputs, int channel, uint32_t i)
    {
        if (!inputs || !inputs[channel])
            return 0;
        const float v = inputs[channel][i];
        if (!std::isfinite(v))
            return 0;
        return std::fmin(std::fmax(double(v), -64.0), 64.0);
    }

    static float toDb(double peak)
    {
        // The floor of 3.16228e-5 is -90 dB and keeps the logarithm away from zero.
        return 20.0f * floatLog10(std::fmax(float(peak), 3.16228e-5f));
    }

    void process(const float* const* inputs, float* const* outputs, uint32_t frames)
    {
        // One-pole coefficient for a time constant in milliseconds: 10 ms at 48 kHz is 480
        // samples, giving exp(-1/480), about 0.9979. After that many samples a glide has covered
        // 63% of its way.
        const double attackC = math::exp(-1.0 / (double(controls[Control::attack]) * 0.001 * sampleRate));
        const double releaseC = math::exp(-1.0 / (double(controls[Control::release]) * 0.001 * sampleRate));
        const double a = math::exp(-1.0 / (0.01 * sampleRate));
        const double r = math::exp(-1.0 / (0.015 * sampleRate));
        // Bypass only moves the targets to dry, unity gain and the normal monitor. The detector
        // and filters keep running, so switching either way is a glide with current states.
        const bool processing = controls[Control::bypass] < 0.5f;
        const double mixT = processing ? double(controls[Control::mix]) / 100.0 : 0.0;
        const double gainT = processing ? double(floatExp10(0.05f * controls[Control::output])) : 1.0;
        const int monitor = processing ? int(controls[Control::monitor]) : 0;
        const double keyGain = double(floatExp10(0.05f * controls[Control::keyGain]));
        const bool linked = controls[Control::link] > 0.5f;
        const double keyFT = linked ? controls[Control::frequency] : controls[Control::keyFrequency];
        const double keyWT = linked ? controls[Control::width] : controls[Control::keyWidth];
        double inPeak = 0, outPeak = 0, keyPeak = 0, redMax = 0;

        for (uint32_t i = 0; i < frames; ++i) {
            // Main and key samples are all read before output i is written further down, which
            // lets the outputs share memory with the inputs.
            const double x[2] = {read(inputs, 0, i), read(inputs, 1, i)};
            double k[2];
            for (int c = 0; c < 2; ++c)
                k[c] = controls[Control::source] > 0.5f ? x[c] : read(inputs, 2 + c, i);

            smoothKeyFrequency = a * smoothKeyFrequency + (1 - a) * keyFT;
            smoothKeyWidth = a * smoothKeyWidth + (1 - a) * keyWT;
            if ((sampleCounter & 15) == 0)
                for (SvfSection& s : keyFilter)
                    s.setBandPass(smoothKeyFrequency, smoothKeyWidth, sampleRate);

            double g[2], det[2];
            for (int c = 0; c < 2; ++c) {
                g[c] = k[c] * keyGain;
                // The filter ticks even when its result is not used, so its state is up to date
                // when the key filter is switched on.
                const double f = keyFilter[c].tick(g[c]);
                det[c] = controls[Control::keyFilter] > 0.5f ? f : g[c];
            }
            double level = 0;
            for (double d : det)
                if (!std::isnan(d))
                    level = std::fmax(level, std::fabs(d));
            // Rises at once and falls with a 15 ms time constant. At 48 kHz that is 720 samples,
            // after which a level that dropped from 1 to 0 leaves about 0.37.
            envelope = envelope < level ? level : (1 - r) * level + r * envelope;

            const float levelDb = 20.0f * floatLog10(std::fmax(float(envelope), 3.16228e-5f));
            const float o = levelDb - controls[Control::threshold];
            const double s = 1.0 - 1.0 / double(controls[Control::ratio]);
            // A soft knee 6 dB wide around the threshold. With ratio 4, s is 0.75: at o = 3 the
            // curve gives 0.75 * 36 / 12 = 2.25, the same as the straight line's 0.75 * 3, and at
            // o = -3 it gives 0, so the pieces meet without a step.
            double G = 0;
            if (o >= 3.0f)
                G = s * double(o);
            else if (o > -3.0f)
                G = s * ((double(o) + 3.0) * (double(o) + 3.0)) / 12.0;
            const double T = std::fmin(std::fmax(G, 0.0), double(controls[Control::depth]));
            double H;
            // A target equal to the held one re-arms the hold too, so the time counts from the
            // moment the target drops. While it runs the old peak stays in force; a fractional
            // count such as 110.25 lasts 111 samples.
            if (T >= heldReductionDb) {
                heldReductionDb = T;
                holdSamples = double(controls[Control::hold]) * 0.001 * sampleRate;
                H = T;
            } else if (holdSamples > 0) {
                holdSamples -= 1;
                H = heldReductionDb;
            } else {
                heldReductionDb = T;
                H = T;
            }
            const double c = reductionDb < H ? attackC : releaseC;
            reductionDb = (1 - c) * H + c * reductionDb;
            // An exponential release only approaches zero, so this ends the tail at exactly 0 dB.
            if (reductionDb < 1e-8)
                reductionDb = 0;

            smoothZoneFrequency = a * smoothZoneFrequency + (1 - a) * double(controls[Control::frequency]);
            smoothZoneWidth = a * smoothZoneWidth + (1 - a) * double(controls[Control::width]);
            // The counter moves on after the key filter's check above and the old value is tested
            // here, so both filter pairs are redesigned on the same samples. Its wrap at 2^32 is a
            // multiple of 16 and leaves that rhythm intact.
            const uint32_t before = sampleCounter++;
            if ((before & 15) == 0)
                for (SvfSection& z : zoneFilter)
                    z.setBell(smoothZoneFrequency, smoothZoneWidth, reductionDb, sampleRate);

            smoothMix = a * smoothMix + (1 - a) * mixT;
            smoothOutputGain = a * smoothOutputGain + (1 - a) * gainT;
            normalWeight = a * normalWeight + (1 - a) * (monitor == 0 ? 1.0 : 0.0);
            keyListenWeight = a * keyListenWeight + (1 - a) * (monitor == 1 ? 1.0 : 0.0);
            differenceWeight = a * differenceWeight + (1 - a) * (monitor == 2 ? 1.0 : 0.0);
            smoothMode = a * smoothMode + (1 - a) * double(controls[Control::mode]);
            const double F = double(floatExp10(-0.05f * float(reductionDb)));

            for (int ch = 0; ch < 2; ++ch) {
                const double y = zoneFilter[ch].tick(x[ch]);
                // Mode 0 gives the bell's output y, mode 1 the whole signal scaled by F, and
                // values between them crossfade.
                const double wet = y + smoothMode * (x[ch] * F - y);
                const double removed = x[ch] - wet;
                const double normal = x[ch] + smoothMix * (wet - x[ch]);
                double out = (normal * normalWeight + det[ch] * keyListenWeight + removed * differenceWeight) *
                             smoothOutputGain;
                // Even at mix 0 a broken filter is caught, because zero times a non-finite number
                // is NaN. Only this channel's bell is cleared, and the replacement x is finite
                // thanks to read.
                if (!std::isfinite(out)) {
                    zoneFilter[ch].ic1eq = zoneFilter[ch].ic2eq = 0;
                    out = x[ch];
                }
                outputs[ch][i] = float(out);
                inPeak = std::fmax(inPeak, std::fabs(x[ch]));
                outPeak = std::fmax(outPeak, std::fabs(out));
            }
            // The key is metered after the key gain but before the key filter.
            keyPeak = std::fmax(keyPeak, std::fmax(std::fabs(g[0]), std::fabs(g[1])));
            redMax = std::fmax(redMax, reductionDb);
        }
        // With zero frames the peaks are still 0, so the three level meters fall to their floor.
        meterInPeak = toDb(inPeak);
        meterOutPeak = toDb(outPeak);
        meterKeyPeak = toDb(keyPeak);
        meterReduction = processing ? float(redMax) : 0.0f;
    }
};

} // namespace hollowave::reference
