// The C functions a host calls: the clap_plugin members and the extension tables. Each finds its
// instance through plugin_data, refuses a null plug-in or a null out-pointer, and keeps every C++
// exception on this side of the boundary.
#pragma once

#include "ClapAbi.hpp"

namespace DISTRHO {

void fillPluginCallbacks(clap_plugin_t& plugin) noexcept;

} // namespace DISTRHO
