// Build-time identity and features of the product. The framework and both format wrappers read
// the product only through this header and the two factory functions (createPlugin, createUI).
#pragma once

#include <cstdint>

#define DISTRHO_PLUGIN_NAME        "Morvane Hollowave"
#define DISTRHO_PLUGIN_BRAND       "Morvane"
#define DISTRHO_PLUGIN_URI         ""
#define DISTRHO_PLUGIN_CLAP_ID     "audio.morvane.hollowave"
#define DISTRHO_PLUGIN_LV2_URI     "urn:morvane:hollowave"
#define DISTRHO_PLUGIN_CLAP_FEATURES "audio-effect", "compressor", "equalizer", "stereo"
#define DISTRHO_PLUGIN_VST3_CATEGORIES "Fx|Dynamics|EQ"
#define DISTRHO_PLUGIN_FILE_NAME   "Morvane-Hollowave"

#define DISTRHO_PLUGIN_NUM_INPUTS     4
#define DISTRHO_PLUGIN_NUM_OUTPUTS    2
#define DISTRHO_PLUGIN_WANT_PROGRAMS  1
#define DISTRHO_PLUGIN_WANT_STATE     0
#define DISTRHO_PLUGIN_HAS_UI         1

// The editor opens at the default size times the display scale, never gets smaller than the
// minimum times the scale, and keeps the minimum's aspect ratio when the user resizes it.
#define DISTRHO_UI_DEFAULT_WIDTH      900
#define DISTRHO_UI_DEFAULT_HEIGHT     650
#define DISTRHO_UI_MINIMUM_WIDTH      720
#define DISTRHO_UI_MINIMUM_HEIGHT     520
#define DISTRHO_UI_USER_RESIZABLE     1

namespace DISTRHO {

// Four ASCII characters packed first-character-most-significant, as the unique identifier and
// the VST3 class-identifier words are built.
constexpr uint32_t fourCharCode(char a, char b, char c, char d) noexcept
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
           (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

constexpr uint32_t kPluginBrandId = fourCharCode('M', 'r', 'v', 'n');
constexpr uint32_t kPluginUniqueId = fourCharCode('M', 'v', 'H', 'w');

// Major, minor and micro version, one byte each, from the project's version (CMakeLists.txt).
static_assert(HOLLOWAVE_VERSION_MAJOR < 256 && HOLLOWAVE_VERSION_MINOR < 256 && HOLLOWAVE_VERSION_MICRO < 256,
              "each part of the version must fit in a byte");
constexpr uint32_t kPluginVersion =
    (uint32_t(HOLLOWAVE_VERSION_MAJOR) << 16) | (uint32_t(HOLLOWAVE_VERSION_MINOR) << 8) | uint32_t(HOLLOWAVE_VERSION_MICRO);

} // namespace DISTRHO
