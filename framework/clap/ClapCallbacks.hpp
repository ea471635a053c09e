// The C functions a host calls: the clap_plugin members and the extension tables. Each finds its
// instance through plugin_data, refuses a null plug-in or a null out-pointer, and keeps every C++
// exception on this side of the boundary.
#pragma once

#include "ClapAbi.hpp"
#include "ClapPluginInstance.hpp"

namespace DISTRHO {

void fillPluginCallbacks(clap_plugin_t& plugin) noexcept;

// Runs `call` on the instance, or answers `fallback` for a null plug-in or an exception.
template <class Result, class Call>
Result guarded(const clap_plugin_t* plugin, Result fallback, Call&& call) noexcept
{
    ClapPluginInstance* self = ClapPluginInstance::from(plugin);
    if (self == nullptr)
        return fallback;
    try {
        return call(*self);
    } catch (...) {
        return fallback;
    }
}

template <class Call>
void guardedVoid(const clap_plugin_t* plugin, Call&& call) noexcept
{
    guarded(plugin, 0, [&call](ClapPluginInstance& self) {
        call(self);
        return 0;
    });
}

} // namespace DISTRHO
