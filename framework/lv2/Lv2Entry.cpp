// The DSP module's one exported symbol, lv2_descriptor, and the C callbacks behind it. Each
// callback finds its Lv2PluginInstance through the host's handle; the main-thread ones catch
// what the framework may throw, so nothing crosses into the host but a null instance.
#include "Lv2PluginInstance.hpp"
#include "Lv2Uris.hpp"

#include <lv2/core/lv2.h>

#include <new>

namespace DISTRHO {

namespace {

Lv2PluginInstance* from(LV2_Handle handle) noexcept
{
    return static_cast<Lv2PluginInstance*>(handle);
}

// Instantiation class (main thread). The plug-in needs no host feature.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const*)
{
    try {
        return new Lv2PluginInstance(sampleRate);
    } catch (...) {
        DiagnosticsLog::line("the LV2 instance could not be made (out of memory?)");
        return nullptr;
    }
}

// Audio class.
void connectPort(LV2_Handle handle, uint32_t port, void* data)
{
    if (Lv2PluginInstance* self = from(handle))
        self->connectPort(port, data);
}

// Instantiation class.
void activate(LV2_Handle handle)
{
    if (Lv2PluginInstance* self = from(handle)) {
        try {
            self->activate();
        } catch (...) {
        }
    }
}

// Audio class.
void run(LV2_Handle handle, uint32_t frames)
{
    if (Lv2PluginInstance* self = from(handle))
        self->run(frames);
}

// Instantiation class.
void deactivate(LV2_Handle handle)
{
    if (Lv2PluginInstance* self = from(handle)) {
        try {
            self->deactivate();
        } catch (...) {
        }
    }
}

// Instantiation class.
void cleanup(LV2_Handle handle)
{
    delete from(handle);
}

// Discovery class: the plug-in offers no extension interface.
const void* extensionData(const char*)
{
    return nullptr;
}

constexpr LV2_Descriptor kDescriptor = {kLv2PluginUri, instantiate, connectPort, activate,
                                        run,           deactivate,  cleanup,     extensionData};

} // namespace

} // namespace DISTRHO

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? &DISTRHO::kDescriptor : nullptr;
}
