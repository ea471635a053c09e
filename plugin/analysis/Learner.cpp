#include "Learner.hpp"

#include "LevelStatistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hollowave::analysis {

using namespace DISTRHO;

namespace {

constexpr float kQuietPeak = 0.001f;     // -60 dBFS: under it there is nothing to learn from
constexpr double kShortestSeconds = 1.0; // a few events and the gaps between them, at least
constexpr int kWidestZoneBands = 12;     // four octaves, the width knob's end
constexpr double kActiveBelowLoudDb = 20.0; // a key frame within this of its loud frames plays
// The key must stand this far over the main in the zone to come through, and a cut shallower
// than kLeastDepthDb makes no room a listener hears beside the key.
constexpr double kComeThroughDb = 6.0;
constexpr double kLeastDepthDb = 4.0;
constexpr double kShortDipMs = 100.0; // dips shorter than this are within one phrase or hit
constexpr size_t kRippleSteps = 30;   // dips shorter than this (ms) are the envelope's ripple

double toDb(double power) { return 10.0 * std::log10(power + 1e-12); }

// The bands around `peak` whose value stays within `dropDb` of it, grown one band at a time
// toward the larger neighbour, up to kWidestZoneBands.
void growAround(const double* valuesDb, int peak, double dropDb, const bool* allowed, int& first, int& last)
{
    first = last = peak;
    const double limit = valuesDb[peak] - dropDb;
    while (last - first + 1 < kWidestZoneBands) {
        const bool lower = first > 0 && allowed[first - 1] && valuesDb[first - 1] >= limit;
        const bool upper = last + 1 < kBandCount && allowed[last + 1] && valuesDb[last + 1] >= limit;
        if (lower && (!upper || valuesDb[first - 1] >= valuesDb[last + 1]))
            --first;
        else if (upper)
            ++last;
        else
            break;
    }
}

int loudest(const double* valuesDb, const bool* allowed)
{
    int best = -1;
    for (int band = 0; band < kBandCount; ++band)
        if (allowed[band] && (best < 0 || valuesDb[band] > valuesDb[best]))
            best = band;
    return std::max(best, 0);
}

std::string hz(double frequency)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", frequency);
    return text;
}

std::string valueText(uint32_t index, float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", knobDecimals(index), double(value + 0.0f));
    return text;
}

double median(const std::vector<double>& values) { return percentile(values, 0.5); }

} // namespace

LearnBase::LearnBase()
{
    for (uint32_t i = 0; i < kInputParameterCount; ++i)
        values[i] = kParameterTable[i].defaultValue;
}

const ProposedSetting* LearnProposal::find(uint32_t index) const
{
    for (const ProposedSetting& setting : settings)
        if (setting.index == index)
            return &setting;
    return nullptr;
}

Learner::Learner(double sampleRate, bool withKey, const LearnBase& base)
    : fSampleRate(sampleRate), fWithKey(withKey), fBase(base), fBands(sampleRate)
{
}

Learner::~Learner() = default;

void Learner::listen(const float* mainL, const float* mainR, const float* keyL, const float* keyR, uint32_t frames)
{
    if (!fWithKey)
        keyL = keyR = nullptr;
    fBands.addBlock(mainL, mainR, keyL, keyR, frames);
    fFramesHeard += frames;
    auto peakOf = [frames](const float* channel, float peak) {
        for (uint32_t i = 0; channel != nullptr && i < frames; ++i)
            if (std::isfinite(channel[i]))
                peak = std::max(peak, std::fabs(channel[i]));
        return peak;
    };
    fMainPeak = peakOf(mainR, peakOf(mainL, fMainPeak));
    fKeyPeak = peakOf(keyR, peakOf(keyL, fKeyPeak));
}

bool Learner::wantsReplay()
{
    if (!fBandsChosen)
        chooseBands();
    return fProposal.verdict == LearnVerdict::kProposed;
}

void Learner::replay(const float* left, const float* right, uint32_t frames)
{
    if (fTrace)
        fTrace->addBlock(left, right, frames);
}

void Learner::place(uint32_t index, float value, const std::string& reason)
{
    if (fBase.fixed[index])
        return;
    fDraft.placed[index] = true;
    fDraft.value[index] = roundAsShown(index, value);
    fDraft.reason[index] = reason;
}

float Learner::effective(uint32_t index) const
{
    return fDraft.placed[index] ? fDraft.value[index] : fBase.values[index];
}

void Learner::chooseBands()
{
    fBandsChosen = true;
    const double seconds = secondsHeard();
    if (seconds < kShortestSeconds) {
        fProposal.verdict = LearnVerdict::kTooShort;
        char text[96];
        std::snprintf(text, sizeof text, "the material lasts %.2f s: Learn needs at least one second", seconds);
        fProposal.problem = text;
        return;
    }
    if (fWithKey && fKeyPeak < kQuietPeak) {
        fProposal.verdict = LearnVerdict::kKeyTooQuiet;
        fProposal.problem = "nothing to learn from: the sidechain stays below -60 dBFS";
        return;
    }
    if (fMainPeak < kQuietPeak) {
        fProposal.verdict = LearnVerdict::kMainTooQuiet;
        fProposal.problem = "nothing to learn from: the main input stays below -60 dBFS";
        return;
    }
    if (fWithKey)
        chooseBandsWithKey();
    else
        chooseBandsAlone();
    placeDetector();
}

// Masking, after the spectral-overlap reading of sidechain equalisers: per band, the mean power
// of the key and of the main over the frames in which the key plays, and their overlap
// K M / (K + M), half their harmonic mean. It is large only where both are: where the main has
// nothing, nothing needs to give way, and where the key has nothing, nothing is masked. The
// zone is the band of the largest overlap and its neighbours within 6 dB of it.
void Learner::chooseBandsWithKey()
{
    const std::vector<BandFrame>& frames = fBands.frames();
    std::vector<double> keyLevels;
    for (const BandFrame& frame : frames)
        keyLevels.push_back(toDb(frame.keyPower));
    const double loud = percentile(keyLevels, 0.95);

    double key[kBandCount] = {}, main[kBandCount] = {};
    size_t active = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        if (keyLevels[f] < loud - kActiveBelowLoudDb)
            continue;
        ++active;
        for (int b = 0; b < kBandCount; ++b) {
            key[b] += frames[f].key[size_t(b)];
            main[b] += frames[f].main[size_t(b)];
        }
    }
    double overlapDb[kBandCount], keyDb[kBandCount];
    bool everywhere[kBandCount];
    for (int b = 0; b < kBandCount; ++b) {
        key[b] /= double(std::max<size_t>(active, 1));
        main[b] /= double(std::max<size_t>(active, 1));
        overlapDb[b] = toDb(key[b] * main[b] / (key[b] + main[b] + 1e-30));
        keyDb[b] = toDb(key[b]);
        fProposal.spectra.keyDb[size_t(b)] = float(keyDb[b]);
        fProposal.spectra.mainDb[size_t(b)] = float(toDb(main[b]));
        everywhere[b] = true;
    }
    LearnSpectra& spectra = fProposal.spectra;
    growAround(overlapDb, loudest(overlapDb, everywhere), 6.0, everywhere, spectra.zoneFirst, spectra.zoneLast);
    growAround(keyDb, loudest(keyDb, everywhere), 6.0, everywhere, spectra.keyFirst, spectra.keyLast);

    double zoneKey = 0.0, zoneMain = 0.0;
    for (int b = spectra.zoneFirst; b <= spectra.zoneLast; ++b) {
        zoneKey += key[b];
        zoneMain += main[b];
    }
    fZoneContrastDb = toDb(zoneMain) - toDb(zoneKey);
}

// A main alone: the band whose level swings most above its own body, as a dynamic equaliser
// is set: per band, the 95th percentile of its level over time less the median. Bands 30 dB or
// more under the loudest band's peaks are left out: their swings are noise, not peaks.
void Learner::chooseBandsAlone()
{
    const std::vector<BandFrame>& frames = fBands.frames();
    double swingDb[kBandCount], peakDb[kBandCount];
    bool heard[kBandCount];
    double loudestPeak = -200.0;
    for (int b = 0; b < kBandCount; ++b) {
        std::vector<double> levels;
        levels.reserve(frames.size());
        for (const BandFrame& frame : frames)
            levels.push_back(toDb(frame.main[size_t(b)]));
        peakDb[b] = percentile(levels, 0.95);
        const double body = median(levels);
        swingDb[b] = peakDb[b] - body;
        fProposal.spectra.keyDb[size_t(b)] = float(peakDb[b]);
        fProposal.spectra.mainDb[size_t(b)] = float(body);
        loudestPeak = std::max(loudestPeak, peakDb[b]);
    }
    for (int b = 0; b < kBandCount; ++b)
        heard[b] = peakDb[b] >= loudestPeak - 30.0;
    LearnSpectra& spectra = fProposal.spectra;
    growAround(swingDb, loudest(swingDb, heard), 3.0, heard, spectra.zoneFirst, spectra.zoneLast);
    spectra.keyFirst = spectra.zoneFirst;
    spectra.keyLast = spectra.zoneLast;
    double swing = 0.0;
    for (int b = spectra.zoneFirst; b <= spectra.zoneLast; ++b)
        swing += swingDb[b];
    fZoneContrastDb = swing / double(spectra.zoneLast - spectra.zoneFirst + 1);
}

void Learner::placeDetector()
{
    const LearnSpectra& spectra = fProposal.spectra;
    const double zoneLow = bandLowerEdge(spectra.zoneFirst), zoneHigh = bandUpperEdge(spectra.zoneLast);
    const std::string zoneBands = std::to_string(spectra.zoneLast - spectra.zoneFirst + 1);
    char why[200];
    if (fWithKey) {
        place(kFrequency, float(std::sqrt(zoneLow * zoneHigh)),
              "the key covers the main most between " + hz(zoneLow) + " and " + hz(zoneHigh) + " Hz while it plays");
        place(kWidth, float(std::log2(zoneHigh / zoneLow)), "the zone spans the " + zoneBands + " third-octave bands of that cover");
        std::snprintf(why, sizeof why, "in the zone the main stands %+.1f dB over the key while it plays; the cut lets the key stand %.0f dB over it",
                      fZoneContrastDb, kComeThroughDb);
        place(kDepth, float(std::clamp(fZoneContrastDb + kComeThroughDb, kLeastDepthDb, 18.0)), why);
        const double keyLow = bandLowerEdge(spectra.keyFirst), keyHigh = bandUpperEdge(spectra.keyLast);
        place(kKeyFrequency, float(std::sqrt(keyLow * keyHigh)),
              "the key's own energy lies between " + hz(keyLow) + " and " + hz(keyHigh) + " Hz");
        place(kKeyWidth, float(std::log2(keyHigh / keyLow)),
              "the detector hears the " + std::to_string(spectra.keyLast - spectra.keyFirst + 1) +
                  " third-octave bands of the key's own energy");
        place(kSource, 0.0f, "the sidechain drives the detector");
        place(kKeyFilter, 1.0f, "the detector listens to the key's own band only");
        place(kLink, 0.0f, "the detector's band is the key's own, not the zone's");
    } else {
        place(kFrequency, float(std::sqrt(zoneLow * zoneHigh)),
              "the main's own peaks stand out most between " + hz(zoneLow) + " and " + hz(zoneHigh) + " Hz");
        place(kWidth, float(std::log2(zoneHigh / zoneLow)), "the zone spans the " + zoneBands + " third-octave bands of those peaks");
        std::snprintf(why, sizeof why, "the band's peaks stand %.1f dB over its body", fZoneContrastDb);
        place(kDepth, float(std::clamp(fZoneContrastDb, kLeastDepthDb, 18.0)), why);
        place(kSource, 1.0f, "no sidechain: the main's own peaks drive the detector, as a dynamic equaliser");
        place(kKeyFilter, 1.0f, "the detector listens to the zone's band only");
        place(kLink, 1.0f, "the detector's band is the zone itself");
    }

    DetectorSettings detector;
    detector.gainDb = effective(kKeyGain);
    detector.filtered = effective(kKeyFilter) > 0.5f;
    const bool linked = effective(kLink) > 0.5f;
    detector.bandFrequency = effective(linked ? kFrequency : kKeyFrequency);
    detector.bandWidth = effective(linked ? kWidth : kKeyWidth);
    fDetectorGainDb = detector.gainDb;
    fTrace = std::make_unique<DetectorTrace>(fSampleRate, detector);
}

// The threshold goes between the detector's level on the events and in the gaps. Otsu's split
// of the level trace tells the two apart; the threshold then lies 15 dB under the events'
// typical peak, so the reduction holds through most of each event, but at least 10 dB over the
// gaps' typical level, so noise and bleed between events stay under the knee.
void Learner::placeDynamics()
{
    const char* what = fWithKey ? "key" : "band";
    std::vector<float> levels = fTrace->levelsDb();
    const double split = otsuSplitDb(levels);
    std::vector<double> quiet;
    for (float level : levels)
        if (level < split)
            quiet.push_back(level);
    std::vector<double> eventPeaks;
    for (const Run& run : runsAbove(levels, split, kRippleSteps))
        eventPeaks.push_back(*std::max_element(levels.begin() + ptrdiff_t(run.start), levels.begin() + ptrdiff_t(run.end)));
    const double eventPeak = median(eventPeaks);
    const double gapLevel = median(quiet);
    double threshold = std::max(gapLevel + 10.0, eventPeak - 15.0);
    if (double(quiet.size()) < 0.1 * double(levels.size()) || threshold > eventPeak - 6.0) {
        fProposal.verdict = LearnVerdict::kKeyNeverPauses;
        fProposal.problem = std::string(fWithKey ? "the sidechain" : "the main input") +
                            " never pauses: no stretch of it lies 10 dB under its events, so no threshold tells them "
                            "apart; threshold, attack, hold and release are left as they are";
        return;
    }

    char why[200];
    // A key too quiet for the threshold's range is brought up by the detector gain, unless the
    // gain is the user's own.
    double gainUp = 0.0;
    if (threshold < -48.0 && !fBase.fixed[kKeyGain]) {
        std::snprintf(why, sizeof why, "the %s is quiet: its events peak near %.0f dB, lifted into the threshold's range",
                      what, eventPeak);
        place(kKeyGain, float(fDetectorGainDb + std::ceil(-36.0 - threshold)), why);
        gainUp = double(effective(kKeyGain)) - fDetectorGainDb;
        for (float& level : levels)
            level += float(gainUp);
        threshold += gainUp;
    }
    std::snprintf(why, sizeof why, "the detector reaches %.0f dB on the %s's events (their median peak) and rests near %.0f dB between them",
                  eventPeak + gainUp, what, gapLevel + gainUp);
    place(kThreshold, float(threshold), why);
    threshold = effective(kThreshold);

    // The detector acts from the knee's lower edge, 3 dB under the threshold.
    const std::vector<Run> events = runsAbove(levels, threshold - 3.0, kRippleSteps);
    std::vector<double> rises, decays, shortDips, gaps;
    for (size_t e = 0; e < events.size(); ++e) {
        const auto first = levels.begin() + ptrdiff_t(events[e].start);
        const auto last = levels.begin() + ptrdiff_t(events[e].end);
        const auto peak = std::max_element(first, last);
        const auto nearPeak = std::find_if(first, last, [&](float level) { return level >= *peak - 3.0f; });
        rises.push_back(double(nearPeak - first) * DetectorTrace::kStepSeconds * 1000.0);
        decays.push_back(double(last - peak) * DetectorTrace::kStepSeconds * 1000.0);
        if (e + 1 < events.size()) {
            const double gap = double(events[e + 1].start - events[e].end) * DetectorTrace::kStepSeconds * 1000.0;
            (gap < kShortDipMs ? shortDips : gaps).push_back(gap);
        }
    }
    // No faster than 1 ms: a cut that moves faster modulates a bass into audible distortion.
    const double rise = median(rises);
    std::snprintf(why, sizeof why, "the %s's onsets reach their peak within about %.0f ms", what, rise);
    place(kAttack, float(std::max(rise, 1.0)), why);

    const double typicalGap = gaps.empty() ? double(levels.size()) : median(gaps);
    double hold = 0.0;
    if (!shortDips.empty()) {
        hold = std::min(percentile(shortDips, 0.75), typicalGap / 4.0);
        std::snprintf(why, sizeof why, "bridges the short dips within the %s's events (%zu of them, up to %.0f ms)", what,
                      shortDips.size(), percentile(shortDips, 1.0));
    } else {
        std::snprintf(why, sizeof why, "the %s has no short dips to bridge", what);
    }
    place(kHold, float(hold), why);
    hold = effective(kHold);

    // The release follows the key's own fade, but no slower than lets the room come back to
    // within 0.5 dB in the first half of a typical gap: a one-pole from the depth D takes
    // tau ln(D / 0.5) to get there.
    const double depth = std::max(double(effective(kDepth)), 0.6);
    const double decay = median(decays);
    const double fastest = std::max(typicalGap / 2.0 - hold, 0.0) / std::log(depth / 0.5);
    std::snprintf(why, sizeof why, "the %s's events fade in about %.0f ms; the room is back within half of a typical %.0f ms gap",
                  what, decay, typicalGap);
    place(kRelease, float(std::min(decay, fastest)), why);
}

LearnProposal Learner::finish()
{
    if (!fBandsChosen)
        chooseBands();
    if (fTrace && fProposal.verdict == LearnVerdict::kProposed)
        placeDynamics();
    fTrace.reset();
    fProposal.settings.clear();
    for (uint32_t i = 0; i < kInputParameterCount; ++i)
        if (fDraft.placed[i])
            fProposal.settings.push_back({i, fDraft.value[i], fDraft.reason[i]});
    return fProposal;
}

std::string proposalLines(const LearnProposal& proposal)
{
    std::string lines;
    for (const ProposedSetting& setting : proposal.settings)
        lines += std::string(kParameterTable[setting.index].symbol) + "=" + valueText(setting.index, setting.value) + "\n";
    return lines;
}

LearnProposal learnFromMemory(double sampleRate, const float* mainL, const float* mainR, const float* keyL,
                              const float* keyR, size_t frames, const LearnBase& base)
{
    const bool withKey = keyL != nullptr;
    Learner learner(sampleRate, withKey, base);
    constexpr size_t kBlock = 4096;
    for (size_t done = 0; done < frames; done += kBlock) {
        const uint32_t count = uint32_t(std::min(kBlock, frames - done));
        learner.listen(mainL + done, mainR + done, withKey ? keyL + done : nullptr, withKey ? keyR + done : nullptr,
                       count);
    }
    if (learner.wantsReplay()) {
        const float* left = withKey ? keyL : mainL;
        const float* right = withKey ? keyR : mainR;
        for (size_t done = 0; done < frames; done += kBlock)
            learner.replay(left + done, right + done, uint32_t(std::min(kBlock, frames - done)));
    }
    return learner.finish();
}

} // namespace hollowave::analysis
