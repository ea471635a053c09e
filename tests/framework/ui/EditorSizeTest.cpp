// The editor's sizes and the one size rule that the window, the VST3 view's size check and the
// CLAP gui's adjust-size all use, with the cases both hosting forms name.
#include "EditorSize.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace DISTRHO;

TEST(EditorSize, BaseAndMinimumFollowTheScaleTruncated)
{
    struct Case {
        double scale;
        EditorSize base, minimum;
    } cases[] = {
        {1.0, {900, 650}, {720, 520}},   {1.5, {1350, 975}, {1080, 780}},
        {2.0, {1800, 1300}, {1440, 1040}}, {1.25, {1125, 812}, {900, 650}},
        {0.0, {900, 650}, {720, 520}},   // no scale given counts as 1
        {std::nan(""), {900, 650}, {720, 520}}, {1e12, {900, 650}, {720, 520}},  // nor one refused
    };
    for (const Case& c : cases) {
        const EditorSize base = scaledEditorSize(kEditorBaseSize, c.scale);
        const SizeConstraints constraints = editorSizeConstraints(c.scale);
        EXPECT_EQ(base.width, c.base.width) << c.scale;
        EXPECT_EQ(base.height, c.base.height) << c.scale;
        EXPECT_EQ(constraints.minimumWidth, c.minimum.width) << c.scale;
        EXPECT_EQ(constraints.minimumHeight, c.minimum.height) << c.scale;
        EXPECT_TRUE(constraints.keepAspectRatio);
    }
}

TEST(EditorSize, ProposalsKeepTheMinimumsRatioAndNeverGoBelowIt)
{
    struct Case {
        double scale;
        EditorSize proposal, expected;
    } cases[] = {
        {1.0, {1000, 1000}, {1000, 722}},  // taller: height from width, 1000 * 13 / 18 = 722.2
        {1.0, {2000, 650}, {900, 650}},    // wider: width from height
        {1.0, {100, 50}, {720, 520}},      // too small: the minimum
        {1.0, {900, 650}, {900, 650}},     // the ratio already: unchanged
        {1.0, {1080, 780}, {1080, 780}},
        {1.0, {0, 1000}, {720, 520}},      // a zero side counts as 1
        {1.0, {1000, 0}, {720, 520}},
        {1.0, {0, 0}, {720, 520}},
        {1.0, {1001, 1000}, {1001, 723}},  // 722.72 rounds up
        {1.0, {4000, 1000}, {1385, 1000}}, // 1384.6 rounds up
        {1.5, {1000, 1000}, {1080, 780}},  // the scaled minimum wins
        {1.5, {2000, 2000}, {2000, 1444}},
        {1.5, {100, 50}, {1080, 780}},
    };
    for (const Case& c : cases) {
        const EditorSize fitted = constrainSize(c.proposal, editorSizeConstraints(c.scale));
        EXPECT_EQ(fitted.width, c.expected.width) << c.scale << ": " << c.proposal.width << "x" << c.proposal.height;
        EXPECT_EQ(fitted.height, c.expected.height) << c.scale << ": " << c.proposal.width << "x" << c.proposal.height;
    }
}

TEST(EditorSize, WithoutAMinimumOnlyZeroSidesChange)
{
    const SizeConstraints none;
    const EditorSize fitted = constrainSize({0, 37}, none);
    EXPECT_EQ(fitted.width, 1u);
    EXPECT_EQ(fitted.height, 37u);
    const EditorSize free = constrainSize({1234, 56}, none);
    EXPECT_EQ(free.width, 1234u);
    EXPECT_EQ(free.height, 56u);
}

} // namespace
