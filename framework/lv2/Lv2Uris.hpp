// The URIs the bundle names the plug-in and its editor by, shared by the Turtle writer and both
// modules so the description and the binaries always agree.
#pragma once

#include "PluginInfo.hpp"

namespace DISTRHO {

constexpr const char* kLv2PluginUri = DISTRHO_PLUGIN_LV2_URI;
constexpr const char* kLv2UiUri = DISTRHO_PLUGIN_LV2_URI ":ui";

} // namespace DISTRHO
