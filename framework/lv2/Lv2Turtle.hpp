// The bundle's Turtle files, written from an instance description: manifest.ttl (what the bundle
// holds), the plug-in's own file (identity, ports, port groups, and the X11 editor with the
// features it uses and the meter ports it wants to hear of) and presets.ttl (the factory
// programs). The build runs this through hollowave-lv2-turtle, so hosts read exactly the ranges,
// defaults and names that the plug-in reports everywhere else.
//
// Numbers are printed in the C locale with enough digits to read back as the same float.
// Left to the caller: writing the texts to files, and the program values (the generator loads
// each program into an instance and reads them back).
#pragma once

#include "PluginInstance.hpp"

#include <string>
#include <vector>

namespace DISTRHO {

struct Lv2BundleNames {
    std::string pluginUri;
    std::string binary;       // the DSP module's file name inside the bundle
    std::string pluginTurtle; // the plug-in's description file (the editor's too)
    std::string presetTurtle;
    std::string uiUri;        // empty: the bundle has no editor
    std::string uiBinary;     // the editor module's file name inside the bundle
};

// The product's names, from PluginInfo.hpp; with an editor when the product has one.
Lv2BundleNames lv2ProductBundleNames();

// Every parameter's value under each program, in parameter order (output parameters are skipped).
using Lv2ProgramValues = std::vector<std::vector<float>>;

// A preset's URI: the plug-in's URI with ":preset:" and the program number from 1, two digits.
std::string lv2PresetUri(const Lv2BundleNames& names, uint32_t program);

std::string lv2ManifestTurtle(const PluginDescription& description, const Lv2BundleNames& names);
std::string lv2PluginTurtle(const PluginDescription& description, const Lv2BundleNames& names);
std::string lv2PresetTurtle(const PluginDescription& description, const Lv2BundleNames& names,
                            const Lv2ProgramValues& programs);

} // namespace DISTRHO
