// The module's one exported symbol and its plug-in factory. init builds the description instance
// once per loaded module and deinit destroys it; both are reference-counted under a lock, since
// newer hosts may call them more than once, and the descriptor's texts live exactly as long as
// that instance.
#include "ClapAbi.hpp"
#include "ClapPluginInstance.hpp"
#include "DiagnosticsLog.hpp"
#include "PluginInfo.hpp"
#include "PluginInstance.hpp"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace DISTRHO {

namespace {

// The macro expands to a comma-separated list of strings; the null after it ends the list for the
// host.
const char* const kFeatures[] = {DISTRHO_PLUGIN_CLAP_FEATURES, nullptr};

// State shared by all plug-ins of the loaded module. The mutex guards the other members, and
// descriptor points into description, so the two are filled and cleared together.
struct Module {
    std::mutex mutex;
    uint32_t initCount = 0;
    std::string path;
    std::unique_ptr<PluginInstance> description;
    clap_plugin_descriptor_t descriptor{};
};

Module& module()
{
    // Built on the first call, which C++ makes thread-safe, so the mutex exists before entryInit
    // needs it.
    static Module instance;
    return instance;
}

// The lock covers only the test. The pointer is used after it is released, and stays valid until
// the last deinit.
const clap_plugin_descriptor_t* initialisedDescriptor()
{
    Module& m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.initCount > 0 ? &m.descriptor : nullptr;
}

uint32_t factoryPluginCount(const clap_plugin_factory_t*)
{
    return 1;
}

const clap_plugin_descriptor_t* factoryDescriptor(const clap_plugin_factory_t*, uint32_t index)
{
    if (!HOLLOWAVE_CHECK(index == 0))
        return nullptr;
    return initialisedDescriptor();
}

const clap_plugin_t* factoryCreatePlugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    const clap_plugin_descriptor_t* descriptor = initialisedDescriptor();
    if (descriptor == nullptr || host == nullptr || pluginId == nullptr ||
        std::strcmp(pluginId, DISTRHO_PLUGIN_CLAP_ID) != 0)
        return nullptr;
    try {
        // The host owns the instance from here on and frees it through the plug-in's destroy
        // callback.
        return (new ClapPluginInstance(host, descriptor))->clapPlugin();
    } catch (...) {
        return nullptr;
    }
}

constexpr clap_plugin_factory_t kFactory = {factoryPluginCount, factoryDescriptor, factoryCreatePlugin};

bool entryInit(const char* pluginPath)
{
    Module& m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    // Later calls only count: two inits give 2, the first deinit leaves 1 and keeps everything,
    // the second reaches 0 and frees it.
    if (m.initCount > 0) {
        ++m.initCount;
        return true;
    }
    try {
        m.path = pluginPath != nullptr ? pluginPath : "";
        m.description.reset(new PluginInstance());
    } catch (...) {
        // initCount is still 0, so the module counts as not initialised and a later init tries
        // again.
        return false;
    }
    const PluginDescription& d = m.description->description();
    clap_plugin_descriptor_t& desc = m.descriptor;
    desc.clap_version = clapabi::kVersion;
    desc.id = DISTRHO_PLUGIN_CLAP_ID;
    // Borrowed from the strings inside the description instance, not copied.
    desc.name = d.name.c_str();
    desc.vendor = d.maker.c_str();
    desc.url = "";
    desc.manual_url = "";
    desc.support_url = "";
    desc.version = "";
    desc.description = d.description.c_str();
    desc.features = kFeatures;
    m.initCount = 1;
    return true;
}

void entryDeinit()
{
    Module& m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    // The zero test comes first, so a surplus deinit returns without wrapping the unsigned count.
    if (m.initCount == 0 || --m.initCount > 0)
        return;
    // Cleared before the description goes, because its texts point into it.
    m.descriptor = clap_plugin_descriptor_t{};
    m.description.reset();
    m.path.clear();
}

const void* entryGetFactory(const char* factoryId)
{
    if (factoryId == nullptr || std::strcmp(factoryId, clapabi::kPluginFactoryId) != 0)
        return nullptr;
    return initialisedDescriptor() != nullptr ? &kFactory : nullptr;
}

} // namespace

} // namespace DISTRHO

#if defined(_WIN32)
#define HOLLOWAVE_CLAP_EXPORT __declspec(dllexport)
#else
#define HOLLOWAVE_CLAP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// A const object at namespace scope is local to its file in C++; this extern declaration gives it
// external linkage and the unmangled name the host looks up.
HOLLOWAVE_CLAP_EXPORT extern const clap_plugin_entry_t clap_entry;
}
const clap_plugin_entry_t clap_entry = {clapabi::kVersion, DISTRHO::entryInit, DISTRHO::entryDeinit,
                                        DISTRHO::entryGetFactory};
