// Input conditioning against its definition, sample by sample and bit for bit: every chunk
// length from 1 to a whole chunk (so every split between lanes and the scalar rest), at an aligned
// and an unaligned start, four and eight lanes at a time, for the main input's conditioning and
// the sidechain's (which looks for silence first and must agree with it exactly).
#include "InputConditioning.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace hollowave;

namespace {

constexpr uint32_t kChunk = 64;
constexpr uint32_t kOffset = 3; // an unaligned start within the channel

uint32_t bitsOf(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// What a sample must read as: infinities and NaN +0, the rest limited to +-64.
float definedAs(float x)
{
    if (!std::isfinite(x))
        return 0.0f;
    return x > 64.0f ? 64.0f : (x < -64.0f ? -64.0f : x);
}

struct Pattern {
    const char* name;
    std::vector<float> samples; // kOffset + kChunk long
};

std::vector<Pattern> patterns()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const size_t size = kOffset + kChunk;
    auto filledWith = [&](float v) { return std::vector<float>(size, v); };
    auto with = [&](std::vector<float> s, size_t at, float v) {
        s[kOffset + at] = v;
        return s;
    };

    std::vector<float> hostile(size);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (float& x : hostile)
        x = uniform(random);
    const float largest = std::numeric_limits<float>::max();
    const float specials[] = {nan,    -nan,     inf,   -inf,    100.0f, -100.0f, 64.0f,
                              -64.0f, 64.00001f, -largest, 1e-40f, -1e-40f, -0.0f,  0.0f};
    for (size_t i = 0; i < sizeof specials / sizeof *specials; ++i)
        hostile[kOffset + 5 * i % kChunk] = specials[i];

    return {
        {"music with every special value", hostile},
        {"all +0", filledWith(0.0f)},
        {"all -0", filledWith(-0.0f)},
        {"+0 with one -0 late", with(filledWith(0.0f), 61, -0.0f)},
        {"NaN and infinities only", with(with(filledWith(nan), 9, inf), 40, -inf)},
        {"+0 then one quiet sample late", with(filledWith(0.0f), 59, 1e-30f)},
        {"+0 then one loud sample late", with(filledWith(0.0f), 63, -1e6f)},
        {"louder than the limit", with(filledWith(1000.0f), 20, -inf)},
        {"no zero", filledWith(0.5f)},
        {"one zero in the lanes", with(filledWith(-0.25f), 13, -0.0f)},
        {"one zero in the rest", with(filledWith(0.25f), 62, 0.0f)},
        {"one NaN in the rest", with(filledWith(0.25f), 62, nan)},
        {"peak in the rest", with(filledWith(0.25f), 60, -2.0f)},
    };
}

using Conditioner = ChunkSummary (*)(const float*, uint32_t, uint32_t, float*, bool);

// Runs `condition` over every length at both starts and compares with the definition.
void matchTheDefinition(Conditioner condition, bool wide)
{
    for (const Pattern& p : patterns()) {
        for (uint32_t first : {0u, kOffset}) {
            for (uint32_t count = 1; count <= kChunk; ++count) { // the engine never conditions 0
                SCOPED_TRACE(std::string(p.name) + ", start " + std::to_string(first) + ", " +
                             std::to_string(count) + " samples");
                float expectedPeak = 0.0f;
                bool expectedSilent = true;
                bool expectedZero = false;
                std::vector<float> expected(count);
                for (uint32_t j = 0; j < count; ++j) {
                    const float v = definedAs(p.samples[first + j]);
                    expected[j] = v;
                    expectedPeak = std::fmax(expectedPeak, std::fabs(v));
                    expectedSilent = expectedSilent && bitsOf(v) == 0;
                    expectedZero = expectedZero || v == 0.0f;
                }
                std::vector<float> out(kChunk, 7.0f);
                const ChunkSummary s = condition(p.samples.data(), first, count, out.data(), wide);
                for (uint32_t j = 0; j < count; ++j)
                    ASSERT_EQ(bitsOf(out[j]), bitsOf(expected[j])) << "sample " << j;
                EXPECT_EQ(bitsOf(s.peak), bitsOf(expectedPeak));
                EXPECT_EQ(s.silent, expectedSilent);
                EXPECT_EQ(s.hasZero, expectedZero);
            }
        }
    }
    // A missing channel reads as silence.
    std::vector<float> out(kChunk, 7.0f);
    const ChunkSummary s = condition(nullptr, 0, kChunk, out.data(), wide);
    EXPECT_EQ(out, std::vector<float>(kChunk, 0.0f));
    EXPECT_EQ(bitsOf(s.peak), 0u);
    EXPECT_TRUE(s.silent);
    EXPECT_TRUE(s.hasZero);
}

// Eight lanes run only where the AVX build of the loops would run them.
bool eightLanesRunHere()
{
#if HOLLOWAVE_SSE2_LANES
    return __builtin_cpu_supports("avx");
#else
    return true;
#endif
}

} // namespace

TEST(InputConditioning, MainInputMatchesTheDefinitionFourLanesAtATime)
{
    matchTheDefinition(conditionInput, false);
}

TEST(InputConditioning, SidechainMatchesTheDefinitionFourLanesAtATime)
{
    matchTheDefinition(conditionKey, false);
}

TEST(InputConditioning, MainInputMatchesTheDefinitionEightLanesAtATime)
{
    if (!eightLanesRunHere())
        GTEST_SKIP() << "no AVX on this processor";
    matchTheDefinition(conditionInput, true);
}

TEST(InputConditioning, SidechainMatchesTheDefinitionEightLanesAtATime)
{
    if (!eightLanesRunHere())
        GTEST_SKIP() << "no AVX on this processor";
    matchTheDefinition(conditionKey, true);
}
