// The editor base class. A product derives from UI, draws in onNanoDisplay with the NanoVG calls
// it inherits, handles the widget events, and provides createUI(). The framework (UIInstance,
// the format wrappers, the tools) constructs it and is the only caller of the hooks.
//
// Edits leave the editor through editParameter (gesture begin and end) and setParameterValue;
// both reach the UIHost that the framework gave the instance, at once and in call order. Values
// come in through parameterChanged and programLoaded.
#pragma once

#include "NanoVG.hpp"

#include <cstdint>

namespace DISTRHO {

using DGL::uint;
using DGL::Color;

class UI : public DGL::NanoTopLevelWidget {
public:
    // A size of 0 takes the product's base size (EditorSize.hpp). The window opens at this size times
    // the display scale factor. With automaticallyScaleAndSetAsMinimumSize the size also becomes
    // the minimum size, aspect ratio kept.
    UI(uint width = 0, uint height = 0, bool automaticallyScaleAndSetAsMinimumSize = false);
    ~UI() override;

    // The host's sample rate; 0 until one is known.
    double getSampleRate() const noexcept { return fSampleRate; }

    // Edit operations, passed on to the host in call order.
    void editParameter(uint32_t index, bool started);
    void setParameterValue(uint32_t index, float value);

protected:
    // Hooks, in the order of their slots (after the widget handlers and onNanoDisplay).
    virtual void parameterChanged(uint32_t index, float value) = 0;
    virtual void programLoaded(uint32_t index);
    virtual void sampleRateChanged(double newSampleRate);
    virtual void uiIdle();
    virtual void uiScaleFactorChanged(double scaleFactor);
    virtual void uiFocus(bool focus, int mode);
    virtual void uiReshape(uint width, uint height);

private:
    friend class UIInstance;

    double fSampleRate;
};

// Provided by the product: one new editor object, owned by the caller. Called by UIInstance,
// which sets up the host, scale factor and sample rate the constructor sees.
UI* createUI();

} // namespace DISTRHO
