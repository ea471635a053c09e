/*
 * Condenses audio blocks into a circular history of columns and raises version numbers that tell a
 * view which part to redraw. consume() stores the settings first, then add() folds each block into
 * an open column, and pushColumn() closes that column once enough audio has passed. Time is
 * counted in audio frames, so the history stands still when no blocks arrive.
 */
#include "StripModel.hpp"

#include "MorvaneParameters.hpp"

#include <algorithm>
#include <cmath>

namespace hollowave::live {

namespace {

// Steps finer than the strip can show are not changes: a tenth of a decibel.
float quantisedDb(float db) noexcept { return std::round(db * 10.0f) / 10.0f; }

// What the cut is drawn from.
bool sameCut(const StripSettings& a, const StripSettings& b) noexcept
{
    return a.zone.frequencyHz == b.zone.frequencyHz && a.zone.widthOctaves == b.zone.widthOctaves &&
           a.zone.modeShare == b.zone.modeShare && a.zone.sampleRate == b.zone.sampleRate && a.depthDb == b.depthDb;
}

} // namespace

StripSettings readStripSettings(const ParameterReader& parameter, double sampleRate)
{
    using namespace DISTRHO;
    auto value = [&](uint32_t index) { return clampParameter(index, parameter(index)); };
    StripSettings settings;
    settings.zone.frequencyHz = value(kFrequency);
    settings.zone.widthOctaves = value(kWidth);
    settings.zone.modeShare = value(kMode);
    // A rate that is zero, negative or NaN falls back to 48000, so the zone has a positive rate.
    settings.zone.sampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    settings.depthDb = value(kDepth);
    settings.thresholdDb = value(kThreshold);
    const bool linked = value(kLink) > 0.5f;
    settings.detector.listensToMain = value(kSource) > 0.5f;
    settings.detector.filtered = value(kKeyFilter) > 0.5f;
    // When linked, the detector follows the zone's frequency and width, and its own two values are
    // ignored; its gain and filter switch stay its own.
    settings.detector.frequencyHz = linked ? settings.zone.frequencyHz : value(kKeyFrequency);
    settings.detector.widthOctaves = linked ? settings.zone.widthOctaves : value(kKeyWidth);
    settings.detector.gainDb = value(kKeyGain);
    return settings;
}

void StripModel::setSettings(const StripSettings& settings)
{
    // The detector's settings act on the columns to come; the history shows only the threshold.
    if (!fHaveSettings || settings.thresholdDb != fSettings.thresholdDb)
        ++fHistoryVersion;
    if (!fHaveSettings || !sameCut(settings, fSettings))
        ++fCutVersion;
    fSettings = settings;
    fHaveSettings = true;
}

void StripModel::setCounters(uint64_t xruns, uint64_t droppedBlocks)
{
    if (xruns == fXruns && droppedBlocks == fDropped)
        return;
    fXruns = xruns;
    fDropped = droppedBlocks;
    ++fCountersVersion;
}

void StripModel::consume(AudioBlockRing& ring, const StripSettings& settings,
                         const std::function<void(const AudioBlock&)>& alsoTo)
{
    setSettings(settings);
    // The block is read where it lies in the ring, so pop() comes only after both readers are done
    // with it.
    while (const AudioBlock* block = ring.front()) {
        add(*block);
        if (alsoTo)
            alsoTo(*block);
        ring.pop();
    }
}

void StripModel::add(const AudioBlock& block)
{
    const float peak = fTap.blockPeak(block, fSettings.detector);
    // Silence has no logarithm and goes to the floor. A peak of 0.5 gives -6.02 dB, kept as -6.0;
    // a peak of 0.0001 gives -80 dB, raised to -60.
    const float detectorDb = peak > 0.0f ? std::max(kFloorDb, 20.0f * std::log10(peak)) : kFloorDb;
    const float reductionDb = std::isfinite(block.meters[3]) ? std::max(0.0f, block.meters[3]) : 0.0f;
    fOpen.detectorDb = std::max(fOpen.detectorDb, quantisedDb(detectorDb));
    fOpen.reductionDb = std::max(fOpen.reductionDb, quantisedDb(reductionDb));
    // Compared after rounding, so a move from 3.02 to 3.04 dB does not count as a change.
    if (quantisedDb(reductionDb) != fCurrentReductionDb) {
        fCurrentReductionDb = quantisedDb(reductionDb);
        ++fCutVersion;
    }
    fOpenSeconds += block.sampleRate > 0.0 ? double(block.frames) / block.sampleRate : 0.0;
    while (fOpenSeconds >= kColumnSeconds) {
        pushColumn();
        // The remainder is carried over so that columns keep time: 0.09 s plus 1024 frames at 48
        // kHz is about 0.111 s, which closes one column and leaves 0.011 s.
        fOpenSeconds -= kColumnSeconds;
    }
}

void StripModel::pushColumn()
{
    const Column floor;
    // A scroll of nothing but floor shows nothing new; anything above it moves or leaves.
    const bool pictureMoves = fColumnsAboveFloor > 0 || !(fOpen == floor);
    fNewest = (fNewest + 1) % kColumns;
    Column& slot = fColumns[fNewest];
    // The column about to be overwritten leaves the count before the new one enters it, so the
    // count matches the array without a scan.
    fColumnsAboveFloor -= slot == floor ? 0 : 1;
    slot = fOpen;
    fColumnsAboveFloor += slot == floor ? 0 : 1;
    if (pictureMoves)
        ++fHistoryVersion;
    fOpen = Column{};
}

} // namespace hollowave::live
