// Learn: settings proposed from the material. It listens to the main input and the key (or,
// without a key, to the main alone) and proposes where to cut, how deep, and when the detector
// should act, in the plug-in's own parameters.
//
// Two listenings. The first (listen) measures band energies (BandEnergies.hpp); from them
// chooseBands() picks the zone, where the key covers the main while it plays, and the
// detector's band. The second (replay) feeds the detector's source again through a replay of
// the engine's detector with those bands (DetectorTrace.hpp), whose level places the threshold
// between the key's events and its gaps and times attack, hold and release. The caller keeps
// or re-reads the audio for the second listening: a file is read again, a live buffer walked
// again. Nothing here is meant for the audio thread: it allocates as the material grows.
//
// The caller's own settings come in as the base: the values the proposal builds on (a program
// and explicit settings) and which of them are fixed. A fixed setting is never proposed and the
// rest is placed around it (an explicit key_gain moves the threshold, not the other way round).
#pragma once

#include "BandEnergies.hpp"
#include "DetectorTrace.hpp"
#include "MorvaneParameters.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hollowave::analysis {

struct LearnBase {
    float values[DISTRHO::kInputParameterCount];
    bool fixed[DISTRHO::kInputParameterCount] = {};

    LearnBase(); // the table's defaults, nothing fixed
};

enum class LearnVerdict {
    kProposed,       // every setting Learn places
    kKeyNeverPauses, // all but the threshold and the times, which need gaps in the key
    kTooShort,       // nothing: under a second of material
    kKeyTooQuiet,    // nothing: the key (or, alone, the main) stays under -60 dBFS
    kMainTooQuiet,   // nothing: the main stays under -60 dBFS
};

struct ProposedSetting {
    uint32_t index;
    float value;        // in range and rounded as its knob shows it
    std::string reason; // one short line: why
};

// What the proposal was read from, for a picture of it.
struct LearnSpectra {
    BandPowers keyDb{};  // mean level per band while the key plays (the main's own, alone)
    BandPowers mainDb{};
    int zoneFirst = 0, zoneLast = 0; // bands of the zone
    int keyFirst = 0, keyLast = 0;   // bands of the detector
};

struct LearnProposal {
    LearnVerdict verdict = LearnVerdict::kProposed;
    std::string problem; // one line unless kProposed
    std::vector<ProposedSetting> settings; // in parameter-table order
    LearnSpectra spectra;

    const ProposedSetting* find(uint32_t index) const;
};

class Learner {
public:
    // withKey false: the main alone drives the detector (a dynamic EQ on its own peaks).
    Learner(double sampleRate, bool withKey, const LearnBase& base);
    ~Learner();

    // First listening. The key pointers are ignored (and may be null) without a key.
    void listen(const float* mainL, const float* mainR, const float* keyL, const float* keyR, uint32_t frames);

    // After the first listening: false when the material gives nothing to replay (too short,
    // too quiet); finish() then says why.
    bool wantsReplay();
    // The detector's source, which replay() must be fed: the key, or the main without a key.
    bool replaysKey() const { return fWithKey; }
    // Second listening: the detector's source from the start again, in blocks of any length.
    void replay(const float* left, const float* right, uint32_t frames);

    LearnProposal finish();

    double secondsHeard() const { return double(fFramesHeard) / fSampleRate; }

private:
    // The settings placed so far, by index; fixed ones are never placed.
    struct Draft {
        bool placed[DISTRHO::kInputParameterCount] = {};
        float value[DISTRHO::kInputParameterCount] = {};
        std::string reason[DISTRHO::kInputParameterCount];
    };

    void chooseBands();
    void chooseBandsWithKey();
    void chooseBandsAlone();
    void placeDetector();
    void placeDynamics();
    void place(uint32_t index, float value, const std::string& reason);
    float effective(uint32_t index) const; // what the plug-in will run: placed, else the base's

    double fSampleRate;
    bool fWithKey;
    LearnBase fBase;
    BandEnergyAnalyzer fBands;
    uint64_t fFramesHeard = 0;
    float fMainPeak = 0.0f, fKeyPeak = 0.0f;
    bool fBandsChosen = false;
    LearnProposal fProposal;
    Draft fDraft;
    double fZoneContrastDb = 0.0; // with a key: main over key in the zone; alone: peaks over body
    double fDetectorGainDb = 0.0;
    std::unique_ptr<DetectorTrace> fTrace;
};

// Both listenings over material held in memory (a live buffer, a test's signals). The key
// pointers may be null for a main alone.
LearnProposal learnFromMemory(double sampleRate, const float* mainL, const float* mainR, const float* keyL,
                              const float* keyR, size_t frames, const LearnBase& base);

// The proposal's settings as lines "symbol=value", value with the knob's digits.
std::string proposalLines(const LearnProposal& proposal);

} // namespace hollowave::analysis
