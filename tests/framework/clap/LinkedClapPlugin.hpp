// For drivers that link the CLAP wrapper straight in rather than loading the module file (unit
// tests, the fuzz target, the benchmark): a host that offers no extension and ignores every
// request, and an initialised plug-in created on it through the linked clap_entry.
#pragma once

#include "ClapAbi.hpp"

extern "C" const clap_plugin_entry_t clap_entry;

namespace hollowave::testhost {

inline const void* noHostExtension(const clap_host_t*, const char*) { return nullptr; }
inline void ignoreHostRequest(const clap_host_t*) {}

inline clap_host_t quietHost(const char* name)
{
    clap_host_t host{};
    host.clap_version = {1, 1, 1};
    host.name = name;
    host.version = "1";
    host.get_extension = noHostExtension;
    host.request_restart = ignoreHostRequest;
    host.request_process = ignoreHostRequest;
    host.request_callback = ignoreHostRequest;
    return host;
}

// The module must be initialised (clap_entry.init); null when creation or init fails.
inline const clap_plugin_t* createLinkedPlugin(const clap_host_t& host)
{
    const auto* factory = static_cast<const clap_plugin_factory_t*>(clap_entry.get_factory("clap.plugin-factory"));
    if (factory == nullptr)
        return nullptr;
    const clap_plugin_t* plugin = factory->create_plugin(factory, &host, "audio.morvane.hollowave");
    if (plugin != nullptr && !plugin->init(plugin)) {
        plugin->destroy(plugin);
        return nullptr;
    }
    return plugin;
}

} // namespace hollowave::testhost
