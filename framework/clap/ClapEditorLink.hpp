// Where the CLAP instance meets its editor. The instance offers what the editor needs (the link)
// and holds whatever createClapEditor() makes; the editor's extension tables are found through
// editorExtension(). Two variants define these two functions: the real editor (ClapGui, linked
// into the module) and none (ClapNoEditor.cpp, for the fuzz target, the benchmark and the
// wrapper's unit tests, which must stay free of any window system).
//
// Threads: the host's main thread.
#pragma once

#include "ClapAbi.hpp"
#include "ClapEventQueue.hpp"
#include "ParameterCache.hpp"
#include "PluginInstance.hpp"

#include <cstdint>
#include <memory>

namespace DISTRHO {

struct ClapEditorLink {
    const clap_host_t* host;
    PluginInstance& plugin;
    ParameterCache& cache;          // values for the editor (changed flags)
    ClapEventQueue& queue;          // edits from the editor
    const uint32_t& currentProgram; // the program a loaded state brought
};

class ClapEditor {
public:
    virtual ~ClapEditor();
    // Plug-in init: the host's extensions may be queried from here on.
    virtual void fetchHostExtensions() = 0;
};

// The instance's editor, or null in builds without one.
std::unique_ptr<ClapEditor> createClapEditor(const ClapEditorLink& link);

// The table of an editor extension ("clap.gui", ...), or null.
const void* editorExtension(const char* id) noexcept;

} // namespace DISTRHO
