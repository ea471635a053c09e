// The editor module's one exported symbol, lv2ui_descriptor, and the C callbacks behind it, all
// on the host's user-interface thread. What the framework may throw stays here: the host gets a
// null instance or a refused call.
#include "DiagnosticsLog.hpp"
#include "Lv2UiInstance.hpp"
#include "Lv2Uris.hpp"

#include <cstring>

namespace DISTRHO {

namespace {

Lv2UiInstance* from(LV2UI_Handle handle) noexcept
{
    return static_cast<Lv2UiInstance*>(handle);
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    try {
        return Lv2UiInstance::create(write, controller, features, widget);
    } catch (...) {
        DiagnosticsLog::line("the LV2 editor could not be made (out of memory?)");
        return nullptr;
    }
}

void cleanup(LV2UI_Handle handle)
{
    try {
        delete from(handle);
    } catch (...) {
    }
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (Lv2UiInstance* self = from(handle)) {
        try {
            self->portEvent(port, size, format, buffer);
        } catch (...) {
        }
    }
}

int idle(LV2UI_Handle handle)
{
    Lv2UiInstance* self = from(handle);
    if (self == nullptr)
        return 1;
    try {
        return self->idle();
    } catch (...) {
        return 1;
    }
}

// The host resizes the editor: the handle is the editor instance here.
int resize(LV2UI_Feature_Handle handle, int width, int height)
{
    Lv2UiInstance* self = from(handle);
    if (self == nullptr)
        return 1;
    try {
        return self->resize(width, height);
    } catch (...) {
        return 1;
    }
}

const LV2UI_Idle_Interface kIdle = {idle};
const LV2UI_Resize kResize = {nullptr, resize};

const void* extensionData(const char* uri)
{
    if (uri == nullptr)
        return nullptr;
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &kIdle;
    if (std::strcmp(uri, LV2_UI__resize) == 0)
        return &kResize;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kLv2UiUri, instantiate, cleanup, portEvent, extensionData};

} // namespace

} // namespace DISTRHO

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &DISTRHO::kDescriptor : nullptr;
}
