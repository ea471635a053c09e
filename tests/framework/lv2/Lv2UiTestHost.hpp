// The host's side of the built LV2 editor module in tests: the module's UI descriptor, and a
// record of what an editor asked of its host (port writes, touches, sizes) with the functions
// a host hands the editor to fill it.
#pragma once

#include "ModuleLoader.hpp"

#include <lv2/ui/ui.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace hollowave::testhost {

inline const LV2UI_Descriptor* uiDescriptor()
{
    static hollowave::testsupport::LoadedModule module(HOLLOWAVE_LV2_UI_MODULE);
    using Entry = const LV2UI_Descriptor* (*)(uint32_t);
    const auto entry = module.loaded() ? module.function<Entry>("lv2ui_descriptor") : nullptr;
    return entry != nullptr ? entry(0) : nullptr;
}

// What the editor asked of its host.
struct HostRecord {
    struct Write {
        uint32_t port;
        float value;
    };
    struct Touch {
        uint32_t port;
        bool grabbed;
    };
    std::vector<Write> writes;
    std::vector<Touch> touches;
    std::vector<std::pair<int, int>> sizes;
};

inline void recordWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    auto* record = static_cast<HostRecord*>(controller);
    if (size == sizeof(float) && protocol == 0)
        record->writes.push_back({port, *static_cast<const float*>(buffer)});
}

inline int recordSize(LV2UI_Feature_Handle handle, int width, int height)
{
    static_cast<HostRecord*>(handle)->sizes.push_back({width, height});
    return 0;
}

inline void recordTouch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
{
    static_cast<HostRecord*>(handle)->touches.push_back({port, grabbed});
}

} // namespace hollowave::testhost
