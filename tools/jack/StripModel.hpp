// What the strip under the editor shows, kept on the window's thread from the ring's blocks and
// the plug-in's settings:
//  - the last 10 s in columns of 100 ms (the history scrolls ten times a second, which is
//    what a software canvas affords beside the audio): the detector's level after its filter (its loudest
//    moment in the column) and the reduction (its largest), scrolling with the audio;
//  - the settings the cut is drawn from: the zone, the depth, the mode, the threshold, the rate;
//  - the xruns and the blocks the ring had to drop.
// Every change that alters the picture raises the version of the part it shows in (the history,
// the cut, the counters); nothing else does, so a strip that redraws a part on a new version
// draws nothing while nothing plays, and only that part while something does.
#pragma once

#include "AudioBlockRing.hpp"
#include "DetectorTap.hpp"
#include "ZoneResponse.hpp"

#include <array>
#include <cstdint>
#include <functional>

namespace hollowave::live {

struct StripSettings {
    analysis::ZoneShape zone;
    double depthDb = 6.0;
    double thresholdDb = -28.0;
    DetectorSettings detector;
};

// The plug-in's input parameter `index` as the strip reads it.
using ParameterReader = std::function<float(uint32_t index)>;
StripSettings readStripSettings(const ParameterReader& parameter, double sampleRate);

class StripModel {
public:
    static constexpr uint32_t kColumns = 100;
    static constexpr double kColumnSeconds = 0.1;
    static constexpr float kFloorDb = -60.0f;

    struct Column {
        float detectorDb = kFloorDb;
        float reductionDb = 0.0f;
        bool operator==(const Column& other) const noexcept
        {
            return detectorDb == other.detectorDb && reductionDb == other.reductionDb;
        }
    };

    // Takes every block waiting in the ring, with the settings as they are now, and hands each
    // to `alsoTo` as well when given (whatever else reads the material on the window's thread,
    // such as learning from it).
    void consume(AudioBlockRing& ring, const StripSettings& settings,
                 const std::function<void(const AudioBlock&)>& alsoTo = {});
    void setSettings(const StripSettings& settings);
    void setCounters(uint64_t xruns, uint64_t droppedBlocks);

    uint64_t historyVersion() const noexcept { return fHistoryVersion; }
    uint64_t cutVersion() const noexcept { return fCutVersion; }
    uint64_t countersVersion() const noexcept { return fCountersVersion; }
    // Moves with any of the three.
    uint64_t version() const noexcept { return fHistoryVersion + fCutVersion + fCountersVersion; }
    // Column i from the oldest (0) to the newest (kColumns - 1).
    const Column& column(uint32_t i) const noexcept { return fColumns[(fNewest + 1 + i) % kColumns]; }
    const StripSettings& settings() const noexcept { return fSettings; }
    float currentReductionDb() const noexcept { return fCurrentReductionDb; }
    uint64_t xruns() const noexcept { return fXruns; }
    uint64_t droppedBlocks() const noexcept { return fDropped; }

private:
    void add(const AudioBlock& block);
    void pushColumn();

    std::array<Column, kColumns> fColumns{};
    uint32_t fNewest = kColumns - 1;
    uint32_t fColumnsAboveFloor = 0;
    Column fOpen;
    double fOpenSeconds = 0.0;
    float fCurrentReductionDb = 0.0f;
    StripSettings fSettings;
    bool fHaveSettings = false;
    DetectorTap fTap;
    uint64_t fXruns = 0;
    uint64_t fDropped = 0;
    uint64_t fHistoryVersion = 1;
    uint64_t fCutVersion = 1;
    uint64_t fCountersVersion = 1;
};

} // namespace hollowave::live
