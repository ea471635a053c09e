/*
 * Exercises a fixed-size table of parameter values with a changed flag and a report mark beside
 * them. A take call hands out a flag and clears it, and an index past the end is ignored.
 */
#include "ParameterCache.hpp"

#include <gtest/gtest.h>

using namespace DISTRHO;

TEST(ParameterCache, KeepsValuesAndHandsOutEachFlagOnce)
{
    ParameterCache cache(26);
    EXPECT_EQ(cache.count(), 26u);
    float value = -1.0f;

    cache.setValue(3, 80.0f);
    EXPECT_EQ(cache.value(3), 80.0f);
    EXPECT_FALSE(cache.takeChanged(3, value)); // a plain store leaves the editor alone

    cache.setValueChanged(4, 2.5f);
    cache.setValueChanged(4, 3.0f);
    // Two stores before one take leave a single flag carrying the later value, 3.0.
    EXPECT_TRUE(cache.takeChanged(4, value));
    EXPECT_EQ(value, 3.0f);
    EXPECT_FALSE(cache.takeChanged(4, value));

    cache.setValueChanged(5, 1.0f);
    cache.clearChanged(5);
    EXPECT_FALSE(cache.takeChanged(5, value));

    cache.markForReport(0);
    EXPECT_TRUE(cache.takeReportMark(0));
    EXPECT_FALSE(cache.takeReportMark(0));
    EXPECT_FALSE(cache.takeReportMark(1));
}

TEST(ParameterCache, IgnoresIndicesBeyondItsEntries)
{
    ParameterCache cache(2);
    float value = 7.0f;
    cache.setValueChanged(2, 1.0f);
    cache.setValue(9, 1.0f);
    cache.markForReport(2);
    // Out of range reads give 0.0, while a refused take leaves its output argument at 7.0.
    EXPECT_EQ(cache.value(2), 0.0f);
    EXPECT_FALSE(cache.takeChanged(2, value));
    EXPECT_FALSE(cache.takeReportMark(2));
    EXPECT_EQ(value, 7.0f);
}
