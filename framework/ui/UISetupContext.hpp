// What a UI constructor learns from the UIInstance that is creating it: set for the duration of
// the factory call, per thread, since hosts may open editors on several threads.
#pragma once

namespace DISTRHO {

class UIInstance;

struct UISetupContext {
    UIInstance* instance = nullptr;
    double scaleFactor = 1.0;
    double sampleRate = 0.0;
};

const UISetupContext& currentUISetup() noexcept;

} // namespace DISTRHO
