// Frames drawn in parts: when only meters move, the editor asks for their strips and the texts
// that read them, and the picture drawn in those parts equals a whole frame pixel for pixel, at
// the base size, at the design size, at a fractional scale and stretched.
#include "EditorFixture.hpp"

#include <cmath>
#include <cstdint>

namespace DISTRHO {
namespace {

struct Step {
    uint32_t index; // a parameter, or kHover for a pointer move to (value, value)
    float value;
};

constexpr uint32_t kHover = 1000;

long changedArea(const DGL::DamageRegion& region)
{
    long area = 0;
    for (int i = 0; i < region.count(); ++i)
        area += region[i].area();
    return area;
}

// Meter values as a running signal would send them, plus the cases that change texts elsewhere:
// the detector crossing -80 dB (status and help line), values whose texts grow long, not a
// number, and the pointer moving over knobs.
std::vector<Step> meterSequence()
{
    std::vector<Step> steps;
    uint32_t seed = 12345u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 16; ++i) {
        steps.push_back({kInPeak, -60.0f + 66.0f * next()});
        steps.push_back({kOutPeak, -60.0f + 66.0f * next()});
        steps.push_back({kKeyPeak, -95.0f + 90.0f * next()});
        steps.push_back({kReduction, 20.0f * next()});
    }
    const Step extremes[] = {
        {kReduction, 123456.7f}, {kReduction, -1e30f}, {kInPeak, -1e20f}, {kOutPeak, NAN},
        {kKeyPeak, -80.0f},      {kKeyPeak, -79.9f},   {kKeyPeak, -90.0f}, {kHover, 0.0f},
        {kReduction, 0.0f},      {kInPeak, -90.0f},    {kOutPeak, 6.0f},   {kKeyPeak, -12.0f},
    };
    steps.insert(steps.end(), std::begin(extremes), std::end(extremes));
    return steps;
}

class PartialRepaint : public EditorTest {
protected:
    RecordingHost wholeHost;
    UIInstance whole{makeSetup(&wholeHost)};

    void apply(UIInstance& instance, const Step& step, unsigned width, unsigned height)
    {
        if (step.index != kHover) {
            instance.parameterChanged(step.index, step.value);
            return;
        }
        // Over the threshold knob (its own help line), then back to the panel.
        const bool onKnob = MorvaneUIProbe::hoverIndex(instance) < 0;
        const float x = onKnob ? 390.0f : 1000.0f, y = onKnob ? 290.0f : 100.0f;
        instance.motion(x * width / 1080.0, y * height / 780.0);
    }

    static int differences(const DGL::RasterImage& a, const DGL::RasterImage& b)
    {
        int count = 0;
        for (unsigned y = 0; y < a.getHeight(); ++y)
            for (unsigned x = 0; x < a.getWidth(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }
};

TEST_F(PartialRepaint, MeterFramesDrawnInPartsEqualWholeFrames)
{
    struct Size {
        unsigned width, height;
    } sizes[] = {{900, 650}, {1080, 780}, {1350, 975}, {1000, 700}, {733, 529}};
    for (const Size& size : sizes) {
        editor.setSize(size.width, size.height);
        whole.setSize(size.width, size.height);
        editor.renderChanges();
        const long fullArea = long(size.width) * size.height;
        int step = 0;
        for (const Step& s : meterSequence()) {
            apply(editor, s, size.width, size.height);
            apply(whole, s, size.width, size.height);
            const DGL::DamageRegion& changed = editor.renderChanges();
            ASSERT_FALSE(editor.needsRepaint());
            const int wrong = differences(editor.image(), whole.render());
            ASSERT_EQ(wrong, 0) << size.width << "x" << size.height << " step " << step << " index " << s.index
                                << " value " << s.value;
            if (s.index == kInPeak || s.index == kOutPeak) {
                EXPECT_LT(changedArea(changed) * 20, fullArea) << "a level meter redraws a small strip";
            }
            ++step;
        }
    }
}

TEST_F(PartialRepaint, OnlyChangesAskForFramesAndAControlRedrawsEverything)
{
    editor.setSize(900, 650);
    editor.renderChanges();
    host.events.clear();
    editor.parameterChanged(kInPeak, -90.0f); // the value it already shows
    editor.parameterChanged(kReduction, 0.0f);
    EXPECT_FALSE(editor.needsRepaint());
    EXPECT_EQ(editor.renderChanges().count(), 0);
    EXPECT_EQ(host.repaints(), 0);

    // The input meter at 5/6 scale: from its bar's old end (1 unit) to its new one (159 of 220
    // units), and its value text at the right end (265 units); the output meter begins at 295.
    editor.parameterChanged(kInPeak, -20.0f);
    const DGL::DamageRegion& meter = editor.renderChanges();
    ASSERT_GE(meter.count(), 1);
    DGL::PixelRect drawn = meter[0];
    for (int i = 1; i < meter.count(); ++i)
        drawn = drawn.unitedWith(meter[i]);
    EXPECT_LE(drawn.x0, 38);
    EXPECT_GE(drawn.x1, 221);
    EXPECT_LT(drawn.x1, 245) << "the output meter is not drawn";
    EXPECT_LE(drawn.y0, 541);
    EXPECT_GE(drawn.y1, 562);
    EXPECT_GT(drawn.y0, 520);
    EXPECT_LT(drawn.y1, 580);

    // A level whose text and bar stay as shown (below the floor) draws nothing.
    editor.parameterChanged(kOutPeak, -90.01f);
    EXPECT_EQ(editor.renderChanges().count(), 0);

    editor.parameterChanged(kThreshold, -20.0f);
    const DGL::DamageRegion& all = editor.renderChanges();
    ASSERT_EQ(all.count(), 1);
    EXPECT_EQ(all[0], (DGL::PixelRect{0, 0, 900, 650}));
}

} // namespace
} // namespace DISTRHO
