/*
 * Connects an editor to the instance that is constructing it: size, scale and sample rate come
 * from the thread's setup context, and edits go straight to the host.
 */
#include "UI.hpp"

#include "EditorSize.hpp"
#include "UIInstance.hpp"
#include "UISetupContext.hpp"

namespace DISTRHO {

UI::UI(uint width, uint height, bool automaticallyScaleAndSetAsMinimumSize)
    : DGL::NanoTopLevelWidget(width != 0 ? width : kEditorBaseSize.width,
                              height != 0 ? height : kEditorBaseSize.height),
      fSampleRate(currentUISetup().sampleRate)
{
    // getWidth() and getHeight() are already scaled here, so a width of 400 at scale 1.5 gives a
    // minimum of 600 window pixels.
    if (automaticallyScaleAndSetAsMinimumSize)
        setGeometryConstraints(getWidth(), getHeight(), true);
}

UI::~UI() = default;

void UI::editParameter(uint32_t index, bool started)
{
    // Null for an editor built outside a UIInstance; its edits are then dropped.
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
