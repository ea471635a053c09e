// hollowave-lv2-turtle BUNDLE_DIR: writes manifest.ttl, the plug-in's description and the
// presets into the bundle folder, from a plug-in instance made exactly as a host's would be.
// The build runs it after linking the plug-in; a file whose text did not change is left alone,
// so hosts' caches and the build's timestamps stay quiet.
#include "Lv2Turtle.hpp"
#include "PluginInstance.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

bool writeIfChanged(const std::string& path, const std::string& text)
{
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream old;
        old << in.rdbuf();
        if (in && old.str() == text)
            return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "hollowave-lv2-turtle: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hollowave-lv2-turtle BUNDLE_DIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    const DISTRHO::Lv2BundleNames names = DISTRHO::lv2ProductBundleNames();

    DISTRHO::PluginInstance plugin;
    const DISTRHO::PluginDescription& description = plugin.description();
    // What each program stores, read back through the plug-in exactly as a host would see it.
    DISTRHO::Lv2ProgramValues programs;
    for (uint32_t p = 0; p < plugin.programCount(); ++p) {
        DISTRHO::PluginInstance fresh;
        fresh.loadProgram(p);
        std::vector<float> values;
        for (uint32_t i = 0; i < fresh.parameterCount(); ++i)
            values.push_back(fresh.getParameterValue(i));
        programs.push_back(values);
    }

    const bool ok = writeIfChanged(folder + "/manifest.ttl", DISTRHO::lv2ManifestTurtle(description, names)) &&
                    writeIfChanged(folder + "/" + names.pluginTurtle, DISTRHO::lv2PluginTurtle(description, names)) &&
                    writeIfChanged(folder + "/" + names.presetTurtle,
                                   DISTRHO::lv2PresetTurtle(description, names, programs));
    return ok ? 0 : 1;
}
