// The LV2 editor as a hostile host drives it: instantiated with or without its features and
// with any display scale among the options, then port events for any port with any size,
// protocol and bits (or no buffer at all), idles, and host resizes of any size, in any order.
// Nothing may crash or touch memory it does not own; the editor never tells the host its window
// went away, and every size it asks the host for is a real one.
//
// The session's platform window is replaced by an offscreen one that keeps the editor's size
// (drawing, a hundred times slower than the rest, is left to the editor's picture tests).
#include "FuzzInput.hpp"
#include "UIWindow.hpp"
#include "WindowScale.hpp"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index);

namespace DISTRHO {

namespace {

class OffscreenWindow final : public UIWindow {
public:
    OffscreenWindow(UIInstance& instance, uintptr_t parent) : fInstance(instance), fHandle(parent + 1) {}
    uintptr_t nativeHandle() const noexcept override { return fHandle; }
    void show() override {}
    void hide() override {}
    void setSize(uint width, uint height) override { fInstance.setSize(width, height); }
    void idle() override {}
    void waitForEvents(int) override {}
    bool isClosed() const noexcept override { return false; }

private:
    UIInstance& fInstance;
    uintptr_t fHandle;
};

} // namespace

std::unique_ptr<UIWindow> UIWindow::create(UIInstance& instance, uintptr_t parent, const char*)
{
    return std::make_unique<OffscreenWindow>(instance, parent);
}

double windowScaleFactor(uintptr_t) noexcept
{
    return 1.0;
}

} // namespace DISTRHO

namespace {

using hollowave::fuzz::FuzzInput;

[[noreturn]] void fault(const char* what, double value)
{
    std::fprintf(stderr, "LV2 editor fault: %s (%g)\n", what, value);
    std::abort();
}

void write(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

int hostResize(LV2UI_Feature_Handle, int width, int height)
{
    if (width <= 0 || height <= 0)
        fault("a size request that is no size", double(width) * 100000.0 + height);
    return 0;
}

LV2_URID map(LV2_URID_Map_Handle, const char* uri)
{
    return std::strcmp(uri, LV2_UI__scaleFactor) == 0 ? 1 : std::strcmp(uri, LV2_ATOM__Float) == 0 ? 2 : 3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const LV2UI_Descriptor* descriptor = lv2ui_descriptor(0);

    const uint8_t offered = in.byte();
    float scale = in.value<float>();
    LV2UI_Resize resize{nullptr, hostResize};
    LV2_URID_Map urids{nullptr, map};
    LV2_Options_Option options[2] = {{LV2_OPTIONS_INSTANCE, 0, 1, sizeof(float), uint32_t(1 + (offered >> 6)), &scale},
                                     {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(uintptr_t(0x1000))};
    const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
    const LV2_Feature mapFeature{LV2_URID__map, &urids};
    const LV2_Feature* features[5] = {};
    int count = 0;
    const LV2_Feature* const offers[4] = {&parent, &resizeFeature, &optionsFeature, &mapFeature};
    for (int bit = 0; bit < 4; ++bit)
        if ((offered >> bit & 1) != 0)
            features[count++] = offers[bit];

    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = descriptor->instantiate(descriptor, "urn:morvane:hollowave", "/nonexistent/", write,
                                                  nullptr, &widget, features);
    if (handle == nullptr) {
        if ((offered & 1) != 0)
            fault("no editor although the host gave a parent", double(offered));
        return 0;
    }
    const auto* idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    const auto* resizing = static_cast<const LV2UI_Resize*>(descriptor->extension_data(LV2_UI__resize));
    for (int step = 0; step < 256 && !in.empty(); ++step) {
        const uint8_t op = in.byte();
        switch (op % 4) {
        case 0:
        case 1: {
            const uint32_t port = in.byte() % 40;
            const uint8_t shape = in.byte();
            const uint32_t bytes = (shape & 3) == 0 ? in.byte() : sizeof(float);
            const uint32_t format = (shape & 12) == 0 ? in.value<uint32_t>() : 0;
            uint8_t buffer[256] = {};
            for (uint32_t i = 0; i < sizeof(float); ++i)
                buffer[i] = in.byte();
            descriptor->port_event(handle, port, bytes, format, (shape & 16) != 0 ? nullptr : buffer);
            break;
        }
        case 2:
            if (idle->idle(handle) != 0)
                fault("the editor said its window went away", 0.0);
            break;
        default:
            // Up to 8K screens, and whatever a broken host makes of it.
            resizing->ui_resize(handle, int(in.value<int16_t>()) % 8192, int(in.value<int16_t>()) % 8192);
            break;
        }
    }
    descriptor->cleanup(handle);
    return 0;
}
