// One LV2 editor: the X11 UI a host embeds, over the editor session the other formats open too.
// The host gives the parent window (ui:parent), may give its display scale (ui:scaleFactor
// among its options, with the URID map to read them), may take size requests (ui:resize) and
// grabs (ui:touch), and drives everything through port events and the idle interface.
//
// Ports are numbered as the DSP module numbers them: audio inputs, audio outputs, then one
// control port per parameter in parameter order, so a parameter index is the port index less
// the audio ports, and the other way round.
//
// Threads: the host's user-interface thread only, one call at a time. Nothing here touches the
// DSP instance; values arrive as port events, edits leave through the host's write function.
#pragma once

#include "EditorSession.hpp"

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <memory>

namespace DISTRHO {

class Lv2UiInstance : public UIHost {
public:
    // Null with a diagnostics line when the host gives no parent or no window can be made.
    static Lv2UiInstance* create(LV2UI_Write_Function write, LV2UI_Controller controller,
                                 const LV2_Feature* const* features, LV2UI_Widget* widget);
    ~Lv2UiInstance() override;

    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // Non-zero once the window is gone: the host should stop calling.
    int idle();
    // A host-driven resize.
    int resize(int width, int height);

    // UIHost: the editor's edits, grabs and size requests.
    void editParameter(uint32_t index, bool started) override;
    void setParameterValue(uint32_t index, float value) override;
    void sizeRequested(uint width, uint height) override;

private:
    Lv2UiInstance(LV2UI_Write_Function write, LV2UI_Controller controller);
    void tellHostSize();

    const LV2UI_Write_Function fWrite;
    const LV2UI_Controller fController;
    const LV2UI_Resize* fHostResize = nullptr;
    const LV2UI_Touch* fHostTouch = nullptr;
    std::unique_ptr<EditorSession> fSession;
};

} // namespace DISTRHO
