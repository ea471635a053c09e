#include "UI.hpp"

#include "UIInstance.hpp"
#include "UISetupContext.hpp"

namespace DISTRHO {

namespace {

constexpr uint kBaseWidth = 900;
constexpr uint kBaseHeight = 650;

} // namespace

UI::UI(uint width, uint height, bool automaticallyScaleAndSetAsMinimumSize)
    : DGL::NanoTopLevelWidget(width != 0 ? width : kBaseWidth, height != 0 ? height : kBaseHeight),
      fSampleRate(currentUISetup().sampleRate)
{
    if (automaticallyScaleAndSetAsMinimumSize)
        setGeometryConstraints(getWidth(), getHeight(), true);
}

UI::~UI() = default;

void UI::editParameter(uint32_t index, bool started)
{
    UIInstance* const instance = fInstance;
    if (instance != nullptr && instance->fHost != nullptr)
        instance->fHost->editParameter(index, started);
}

void UI::setParameterValue(uint32_t index, float value)
{
    UIInstance* const instance = fInstance;
    if (instance != nullptr && instance->fHost != nullptr)
        instance->fHost->setParameterValue(index, value);
}

void UI::programLoaded(uint32_t) {}
void UI::sampleRateChanged(double) {}
void UI::uiIdle() {}
void UI::uiScaleFactorChanged(double) {}
void UI::uiFocus(bool, int) {}
void UI::uiReshape(uint, uint) {}

} // namespace DISTRHO
