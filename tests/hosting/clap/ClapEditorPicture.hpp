// The picture a CLAP editor must show: the product's editor drawn offscreen at the given scale
// with the plug-in's own values, read through the module's params extension (program 0).
#pragma once

#include "ClapTestHost.hpp"

#include "UIInstance.hpp"

#include <memory>

namespace hollowave::testhost {

inline std::unique_ptr<DISTRHO::UIInstance> referenceEditor(const PluginHandle& plugin, double scale = 1.0)
{
    DISTRHO::UISetup setup;
    setup.scaleFactor = scale;
    auto reference = std::make_unique<DISTRHO::UIInstance>(setup);
    reference->programLoaded(0);
    uint32_t count = plugin.params()->count(plugin.plugin());
    for (clap_id i = 0; i < count; ++i) {
        double value = 0.0;
        plugin.params()->get_value(plugin.plugin(), i, &value);
        reference->parameterChanged(i, float(value));
    }
    return reference;
}

} // namespace hollowave::testhost
