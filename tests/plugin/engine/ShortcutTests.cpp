// The engine's shortcuts against a plain transcription of the recipe, sample for sample, with
// meters and running state. Built twice: over the lanes this machine's build uses, and over the
// portable lanes that other architectures get.
#include "EngineHarness.hpp"
#include "LaneVectors.hpp"
#include "RecipeMaterial.hpp"
#include "ReferenceEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace hollowave;
using namespace hollowave::testing;

namespace {

// The first sample whose bits differ (a zero of the wrong sign counts), or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

} // namespace

TEST(Shortcuts, BuiltWithTheExpectedLanes)
{
#if defined(HOLLOWAVE_PORTABLE_LANES) || !defined(__SSE2__)
    EXPECT_EQ(std::string(lanes::kLaneKind), "portable");
    EXPECT_FALSE(DuckingEngine::selectVectorPath(DuckingEngine::VectorPath::avx));
#else
    EXPECT_EQ(std::string(lanes::kLaneKind), "sse2");
#endif
    // Where the processor has AVX the module runs that path unless told otherwise.
#if HOLLOWAVE_AVX_PATH
    if (__builtin_cpu_supports("avx")) {
        EXPECT_EQ(DuckingEngine::vectorPath(), DuckingEngine::VectorPath::avx);
    }
#endif
}

// The engine skips designs whose inputs did not change, logarithms of levels certainly below
// the knee, powers of ten it cannot need, silent detector ticks and the detector's curve while
// its target stays zero, and flushes smoothed values below 1e-300 between blocks. None of it
// may change an output sample, a meter or the running state. Each scenario names the loops
// (DuckingEngine::DetectorPath, ZonePath) it proves, and must take each of them.
namespace {

using DetectorPath = DuckingEngine::DetectorPath;
using ZonePath = DuckingEngine::ZonePath;

struct Claims {
    std::vector<DetectorPath> detector;
    std::vector<ZonePath> zone;
};

struct Scenario {
    const char* name;
    double rate;
    EngineControls controls;
    material::Material (*material)(size_t frames, double rate);
    Claims claims;             // the loops it proves, each of which it must take
    bool automated = true;     // controls move now and then between blocks
    double materialRate = 0.0; // the rate the material is made for, where not the scenario's
};

const std::vector<Scenario>& scenarios()
{
    using C = Control;
    using namespace material;
    using D = DetectorPath;
    using Z = ZonePath;
    static const std::vector<Scenario> all = {
        {"defaults, kick", 48000, programControls(0), kickOverBass,
         {{D::besideTheBell}, {Z::general, Z::fourLanes}}},
        {"voice program", 44100, programControls(1), kickOverBass, {{D::besideTheBell}, {Z::general, Z::fourLanes}}},
        {"full band pumping", 96000, programControls(3), kickOverBass,
         {{D::besideTheBell}, {Z::fullBand, Z::fourLanes}}},
        {"noise below threshold", 48000, programControls(0, {{C::threshold, -20}}), noiseBelowThreshold,
         {{D::besideTheBell}, {Z::general, Z::fourLanes}}},
        {"silent sidechain", 48000,
         programControls(0, {{C::threshold, -60}, {C::ratio, 12}, {C::depth, 18}, {C::attack, 0.3f}, {C::hold, 0},
                             {C::release, 10}}),
         silentKey, {{D::idle, D::idleBesideTheBell}, {Z::steady, Z::transparentIdle}}},
        {"silent sidechain, detector listened", 44100,
         programControls(0, {{C::threshold, -60}, {C::monitor, 1}, {C::mix, 50}, {C::output, -6}}), silentKey,
         {{D::idle}, {Z::steady}}},
        {"no sidechain, internal", 8000,
         programControls(0, {{C::frequency, 12000}, {C::width, 0.3f}, {C::threshold, -40}, {C::ratio, 12},
                             {C::depth, 18}, {C::attack, 0.3f}, {C::hold, 250}, {C::release, 1500},
                             {C::keyFrequency, 30}, {C::keyWidth, 4}, {C::source, 1}, {C::mix, 50},
                             {C::output, 6}, {C::keyGain, 24}, {C::link, 0}}),
         noSidechain, {{D::besideTheBell}, {Z::general, Z::fourLanes}}},
        {"monitors and bypass", 48000,
         programControls(0, {{C::frequency, 200}, {C::width, 1}, {C::threshold, -36}, {C::ratio, 2}, {C::depth, 9},
                             {C::attack, 5}, {C::hold, 10}, {C::release, 50}, {C::keyFrequency, 3000},
                             {C::keyWidth, 0.5f}, {C::mode, 1}, {C::monitor, 2}, {C::mix, 70}, {C::output, -3},
                             {C::bypass, 1}, {C::keyGain, -12}, {C::link, 0}}),
         kickOverBass, {{D::besideTheBell}, {Z::fullBand, Z::fourLanes, Z::fourLanesFullBand}}},
        {"gated kick, detector unfiltered", 48000,
         programControls(0, {{C::threshold, -50}, {C::hold, 0}, {C::release, 40}, {C::keyFilter, 0}}), gatedKicks,
         {{D::resting, D::idle}, {Z::steady}}},
        {"gated kick", 44100, programControls(0), gatedKicks, {{D::resting, D::idle}, {Z::steady}}},
        {"release tail into silence", 48000, programControls(0, {{C::release, 400}}), kicksThenSilence,
         {{D::resting}, {Z::general, Z::fourLanes}}},
        {"release tail into silence, full band", 44100, programControls(3), kicksThenSilence,
         {{D::alone}, {Z::silent, Z::fullBand, Z::fourLanesFullBand}}},
        // The envelope crosses the level where the curve reaches the depth again and again.
        {"level sweeping through the depth", 48000,
         programControls(0, {{C::threshold, -30}, {C::ratio, 4}, {C::depth, 12}, {C::hold, 0}, {C::keyFilter, 0}}),
         noiseSwellingAndFalling, {{D::besideTheBell}, {Z::transparent, Z::transparentFourLanes}}},
        {"signed zeros under a transparent bell", 48000, programControls(0, {{C::output, -3}}), signedZerosInMain,
         {{D::idleBesideTheBell}, {Z::transparentIdle, Z::transparentFourLanes}}, false},
        {"signed zeros under a transparent bell, unity gain", 44100, programControls(0), signedZerosInMain,
         {{D::idleBesideTheBell}, {Z::transparentIdle, Z::transparentFourLanes}}, false},
        {"release tail under a playing main input", 48000, programControls(0, {{C::release, 40}}),
         kicksStopMainPlaysOn, {{D::resting, D::idle, D::idleBesideTheBell}, {Z::steady, Z::transparentIdle}},
         false},
        // The envelope moves about the knee under a hold: the held reductions, and the levels
        // at which the target could reach them again, lie in the knee and on the straight part.
        {"noise in the knee, held", 48000,
         programControls(0, {{C::threshold, -30}, {C::ratio, 3}, {C::depth, 12}, {C::hold, 40}, {C::keyFilter, 0}}),
         noiseWobblingAroundMinus30Db, {{D::besideTheBell}, {Z::general, Z::fourLanesFullBand}}},
        {"hostile samples, late kicks", 48000, programControls(0, {{C::hold, 0}, {C::release, 40}}),
         hostileSamplesLateKicks, {{D::besideTheBell}, {Z::general, Z::fourLanes}}},
        // At 10^140 Hz the bell's design is too small for doubled coefficients to stay exact,
        // and every smoother and the reduction stand still: a bell transparent throughout.
        {"transparent bell at an extreme rate", 1e140, programControls(0), silenceThenKicks,
         {{D::idleBesideTheBell}, {Z::transparentUndoubled, Z::transparentIdleUndoubled}}, true, 48000},
    };
    return all;
}

const char* nameOf(DetectorPath path)
{
    switch (path) {
    case DetectorPath::besideTheBell: return "besideTheBell";
    case DetectorPath::alone: return "alone";
    case DetectorPath::resting: return "resting";
    case DetectorPath::idle: return "idle";
    case DetectorPath::idleBesideTheBell: return "idleBesideTheBell";
    }
    return "?";
}

const char* nameOf(ZonePath path)
{
    switch (path) {
    case ZonePath::general: return "general";
    case ZonePath::fullBand: return "fullBand";
    case ZonePath::fourLanes: return "fourLanes";
    case ZonePath::fourLanesFullBand: return "fourLanesFullBand";
    case ZonePath::steady: return "steady";
    case ZonePath::transparent: return "transparent";
    case ZonePath::transparentUndoubled: return "transparentUndoubled";
    case ZonePath::transparentIdle: return "transparentIdle";
    case ZonePath::transparentIdleUndoubled: return "transparentIdleUndoubled";
    case ZonePath::transparentFourLanes: return "transparentFourLanes";
    case ZonePath::silent: return "silent";
    }
    return "?";
}

// The loops that pair the detector's filter with the bell in four-lane vectors, which only the
// AVX build of the loops runs.
bool needsFourLanes(ZonePath path)
{
    return path == ZonePath::fourLanes || path == ZonePath::fourLanesFullBand ||
           path == ZonePath::transparentFourLanes;
}

// `fourLanes`: the engine runs its four-lane loops (the AVX build of the loops, or any build
// told to), so the scenarios must take the four-lane loops they claim.
void matchThePlainRecipe(bool fourLanes)
{
    std::mt19937 random(7);
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        const double materialRate = s.materialRate > 0.0 ? s.materialRate : s.rate;
        const size_t frames = size_t(materialRate * 4);
        const material::Material m = s.material(frames, materialRate);
        const bool keyConnected = m.key.size() != 0;

        DuckingEngine engine;
        reference::ReferenceEngine plain;
        engine.controls = plain.controls = s.controls;
        engine.reset(s.rate);
        plain.reset(s.rate);
        DuckingEngine::clearPathCounts();

        Stereo a(frames), b(frames);
        size_t start = 0;
        while (start < frames) {
            const size_t n = std::min<size_t>(1 + random() % 1024, frames - start);
            // Now and then a control moves between blocks, as automation does.
            if (s.automated && random() % 8 == 0) {
                // Continuous controls halve; switches go off, and monitor, bypass and mode
                // take a random state.
                const Control c = Control(random() % kControlCount);
                const bool continuous = c < Control::source || c == Control::mix || c == Control::output ||
                                        c == Control::keyGain;
                const bool toggle = c == Control::monitor || c == Control::bypass || c == Control::mode;
                const float value = continuous ? s.controls[c] * 0.5f : 0.0f;
                const float next = toggle ? float(random() % (c == Control::monitor ? 3 : 2)) : value;
                engine.controls[c] = plain.controls[c] = next;
            }
            const float* inputs[4] = {m.main.left.data() + start, m.main.right.data() + start,
                                      keyConnected ? m.key.left.data() + start : nullptr,
                                      keyConnected ? m.key.right.data() + start : nullptr};
            float* outA[2] = {a.left.data() + start, a.right.data() + start};
            float* outB[2] = {b.left.data() + start, b.right.data() + start};
            engine.process(inputs, outA, uint32_t(n));
            plain.process(inputs, outB, uint32_t(n));
            ASSERT_EQ(engine.meterInPeak, plain.meterInPeak);
            ASSERT_EQ(engine.meterOutPeak, plain.meterOutPeak);
            ASSERT_EQ(engine.meterKeyPeak, plain.meterKeyPeak);
            ASSERT_EQ(engine.meterReduction, plain.meterReduction);
            // The running state agrees as well (the engine sets values under 1e-300 to zero).
            ASSERT_EQ(engine.reductionDb, plain.reductionDb);
            ASSERT_EQ(engine.heldReductionDb, plain.heldReductionDb);
            ASSERT_EQ(engine.holdSamples, plain.holdSamples);
            if (plain.envelope >= 1e-300) {
                ASSERT_EQ(engine.envelope, plain.envelope);
            }
            start += n;
        }
        // Bit patterns, so that a zero of the wrong sign shows.
        EXPECT_EQ(firstDifference(a.left, b.left), -1) << "left channel";
        EXPECT_EQ(firstDifference(a.right, b.right), -1) << "right channel";

        // A shortcut proven here is one this material took.
        for (DetectorPath path : s.claims.detector)
            EXPECT_GT(DuckingEngine::chunksOn(path), 0u) << "never took " << nameOf(path);
        for (ZonePath path : s.claims.zone) {
            if (fourLanes || !needsFourLanes(path)) {
                EXPECT_GT(DuckingEngine::chunksOn(path), 0u) << "never took " << nameOf(path);
            }
        }
        for (int p = 0; p < DuckingEngine::kZonePathCount; ++p) {
            if (!fourLanes && needsFourLanes(ZonePath(p))) {
                EXPECT_EQ(DuckingEngine::chunksOn(ZonePath(p)), 0u) << nameOf(ZonePath(p)) << " without four lanes";
            }
        }
    }
}

// Restores the vector path the module chose when the test is done.
struct VectorPathScope {
    const DuckingEngine::VectorPath chosen = DuckingEngine::vectorPath();
    ~VectorPathScope() { DuckingEngine::selectVectorPath(chosen); }
};

} // namespace

// A loop no scenario claims would be a shortcut held to nothing.
TEST(Shortcuts, EveryLoopIsClaimedByAScenario)
{
    bool detector[DuckingEngine::kDetectorPathCount] = {};
    bool zone[DuckingEngine::kZonePathCount] = {};
    for (const Scenario& s : scenarios()) {
        for (DetectorPath path : s.claims.detector)
            detector[int(path)] = true;
        for (ZonePath path : s.claims.zone)
            zone[int(path)] = true;
    }
    for (int p = 0; p < DuckingEngine::kDetectorPathCount; ++p)
        EXPECT_TRUE(detector[p]) << nameOf(DetectorPath(p));
    for (int p = 0; p < DuckingEngine::kZonePathCount; ++p)
        EXPECT_TRUE(zone[p]) << nameOf(ZonePath(p));
}

TEST(Shortcuts, MatchThePlainRecipeSampleForSample)
{
    VectorPathScope scope;
    ASSERT_TRUE(DuckingEngine::selectVectorPath(DuckingEngine::VectorPath::baseline));
    matchThePlainRecipe(false);
}

TEST(Shortcuts, MatchThePlainRecipeOverTheAvxPath)
{
    VectorPathScope scope;
    if (!DuckingEngine::selectVectorPath(DuckingEngine::VectorPath::avx))
        GTEST_SKIP() << "no AVX on this processor or in this build: the four-lane loops meet the recipe "
                        "in FourLaneLoopsMatchThePlainRecipeOnEveryProcessor instead";
    matchThePlainRecipe(true);
}

// The four-lane loops are the AVX build's, but their operations are the same lane by lane
// wherever they run: on the baseline and portable builds (two pairs side by side) they meet the
// recipe too, so a fault in them shows on every machine, not only on one with AVX.
TEST(Shortcuts, FourLaneLoopsMatchThePlainRecipeOnEveryProcessor)
{
    VectorPathScope scope;
    ASSERT_TRUE(DuckingEngine::selectVectorPath(DuckingEngine::VectorPath::baseline));
    DuckingEngine::runFourLanesEverywhere(true);
    matchThePlainRecipe(true);
    DuckingEngine::runFourLanesEverywhere(false);
}
