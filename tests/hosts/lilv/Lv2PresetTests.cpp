// The bundle's presets as a real LV2 host reads them, through lilv (Debian's liblilv-dev): six
// presets of the plug-in, each under a factory program's name, holding that program's 19 values
// by port symbol, exactly as the program table gives them.
#include "MorvaneParameters.hpp"
#include "PluginInfo.hpp"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The smallest URID map lilv needs to read port values.
struct UridMap {
    // A URI's ID is its position plus one, because LV2 reserves 0 for "no URID".
    std::vector<std::string> uris;
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& uris = static_cast<UridMap*>(handle)->uris;
        // A URI seen before must get its earlier ID back, since IDs are compared in place of the
        // strings: the first URI mapped is 1 every time it is asked for.
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return LV2_URID(i + 1);
        uris.push_back(uri);
        return LV2_URID(uris.size());
    }
};

struct PresetValues {
    std::map<std::string, float> bySymbol;
    // Has no default: it must be set before collect() runs, which compares each value's type with
    // it.
    LV2_URID floatType;
    bool otherTypes = false;
};

void collect(const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type)
{
    auto* values = static_cast<PresetValues*>(userData);
    // Records the mismatch for the test to check afterwards. The size test also ensures that the
    // copy below reads exactly one float.
    if (type != values->floatType || size != sizeof(float)) {
        values->otherTypes = true;
        return;
    }
    float v;
    std::memcpy(&v, value, sizeof v);
    // A symbol given twice keeps its last value, so the map's size counts distinct symbols.
    values->bySymbol[symbol] = v;
}

class Lv2PresetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/hollowave-lv2presets-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        fFolder = folder;
        const std::string link = "ln -s '" HOLLOWAVE_LV2_BUNDLE "' '" + fFolder + "/'";
        ASSERT_EQ(std::system(link.c_str()), 0);
        fWorld = lilv_world_new();
        LilvNode* path = lilv_new_string(fWorld, fFolder.c_str());
        // Must be set before lilv_world_load_all, which otherwise searches the default LV2 path
        // and could find an installed copy.
        lilv_world_set_option(fWorld, LILV_OPTION_LV2_PATH, path);
        lilv_node_free(path);
        lilv_world_load_all(fWorld);
    }

    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when the world may not exist yet.
        if (fWorld != nullptr)
            lilv_world_free(fWorld);
        std::system(("rm -rf '" + fFolder + "'").c_str());
    }

    std::string fFolder;
    LilvWorld* fWorld = nullptr;
};

TEST_F(Lv2PresetTest, EachFactoryProgramIsAPresetWithItsValues)
{
    LilvNode* pluginUri = lilv_new_uri(fWorld, DISTRHO_PLUGIN_LV2_URI);
    // The plug-in belongs to the world, so it is not freed here, unlike the nodes this test
    // creates.
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(fWorld), pluginUri);
    lilv_node_free(pluginUri);
    ASSERT_NE(plugin, nullptr) << "lilv does not find the plug-in in the bundle";

    UridMap uridMap;
    LV2_URID_Map map{&uridMap, UridMap::map};
    LilvNode* presetClass = lilv_new_uri(fWorld, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(fWorld, LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(lilv_nodes_size(presets), DISTRHO::kProgramCount);

    std::vector<bool> seen(DISTRHO::kProgramCount, false);
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // Loads the data files the preset points to. The state built below needs its port values
        // in the world first.
        lilv_world_load_resource(fWorld, preset);
        LilvNode* name = lilv_world_get(fWorld, preset, label, nullptr);
        ASSERT_NE(name, nullptr) << lilv_node_as_uri(preset);
        // Copied, because the node that owns the text is freed on the next line.
        const std::string text = lilv_node_as_string(name);
        lilv_node_free(name);
        // Starts one past the last program to mean "no match": with six programs the valid values
        // are 0 to 5 and an unknown name leaves 6. The assertion after the loop stops that value
        // from being used as an index.
        uint32_t program = DISTRHO::kProgramCount;
        for (uint32_t p = 0; p < DISTRHO::kProgramCount; ++p)
            if (text == DISTRHO::kProgramNames[p])
                program = p;
        ASSERT_LT(program, DISTRHO::kProgramCount) << "a preset no program is named: " << text;
        // The right count, known names and no repeats together mean that every program has its
        // preset.
        EXPECT_FALSE(seen[program]) << text << " twice";
        seen[program] = true;

        LilvState* state = lilv_state_new_from_world(fWorld, &map, preset);
        ASSERT_NE(state, nullptr) << text;
        PresetValues values;
        // Uses the same UridMap that the state was built with, since the numbers mean nothing
        // across two maps.
        values.floatType = UridMap::map(&uridMap, LV2_ATOM__Float);
        lilv_state_emit_port_values(state, collect, &values);
        lilv_state_free(state);
        EXPECT_FALSE(values.otherTypes) << text;
        // The size rules out extra symbols and the loop below rules out missing ones. Output
        // parameters are not part of a preset.
        EXPECT_EQ(values.bySymbol.size(), size_t(DISTRHO::kInputParameterCount)) << text;
        for (uint32_t p = 0; p < DISTRHO::kInputParameterCount; ++p) {
            const char* symbol = DISTRHO::kParameterTable[p].symbol;
            // Checked before operator[], which would insert 0 for a missing symbol and could match
            // a program value of 0.
            ASSERT_EQ(values.bySymbol.count(symbol), 1u) << text << ": " << symbol;
            // Exact: the Turtle prints enough digits to read back as the same float.
            EXPECT_EQ(values.bySymbol[symbol], DISTRHO::kFactoryPrograms[program][p]) << text << ": " << symbol;
        }
    }
    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);
}

} // namespace
