// The texts an editor's scale is read from when its host gives none: DPF_SCALE_FACTOR, read the
// same way under any locale, and the X server's Xft.dpi resource over 96.
#include "DecimalCommaLocale.hpp"
#include "ScaleText.hpp"
#include "StderrCapture.hpp"
#include "UIInstance.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

using namespace DISTRHO;

TEST(PlatformScale, XftDpiOverNinetySixFromTheResourceText)
{
    struct Case {
        const char* resources;
        double expected;
    } cases[] = {
        {"Xft.dpi:\t144\n", 1.5},
        {"Xft.antialias:\t1\nXft.hinting:\t1\nXft.dpi:\t192\nXft.rgba:\tnone\n", 2.0},
        {"  Xft.dpi :  120", 1.25},
        {"Xft.dpi:\t72\n", 0.75},
        {"Xft.dpi:\t96.0\n", 1.0},
        {"Xft.dpi:\tabc\n", 0.0},
        {"Xft.dpi:\t0\n", 0.0},
        {"Xft.dpi:\t-96\n", 0.0},
        {"Xft.dpi:\tinf\n", 0.0},
        {"Xft.dpi:\t12\n", 0.0},    // 0.125: smaller than the editor is drawn at
        {"Xft.dpi:\t9600\n", 0.0},  // 100: a percentage in the dpi's place
        {"*dpi:\t144\n", 0.0},
        {"Xft.dpiX:\t144\n", 0.0},
        {"XXft.dpi:\t144\n", 0.0},
        {"Xft.dpi", 0.0},
        {"", 0.0},
        {nullptr, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(scaleFromXResources(c.resources), c.expected) << (c.resources ? c.resources : "null");
}

// Hosts switch locales; the variable is written with a point either way.
class ScaleUnderACommaLocale : public DecimalCommaLocale {};

TEST_F(ScaleUnderACommaLocale, EnvironmentScaleReadsAPoint)
{
    hollowave::testsupport::setEnvironment("DPF_SCALE_FACTOR", "1.5");
    EXPECT_EQ(defaultScaleFactor(), 1.5);
    hollowave::testsupport::setEnvironment("DPF_SCALE_FACTOR", "2,5");
    EXPECT_EQ(defaultScaleFactor(), 2.0) << "a comma ends the number";
    hollowave::testsupport::clearEnvironment("DPF_SCALE_FACTOR");
}

} // namespace
