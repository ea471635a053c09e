// How the edit controller gets an editor view without knowing windows: the editor library
// (Vst3View.cpp) makes the view; a build without an editor (fuzz targets, benchmarks) links
// Vst3NoEditor.cpp instead, whose hosts get no view.
#pragma once

#include "Vst3Abi.hpp"

namespace DISTRHO::vst3 {

struct EditorViewSetup {
    IHostApplication* host = nullptr; // messages are made through it; the view keeps a reference
    double sampleRate = 0.0;          // the controller's, for the editor's first frame
};

// A new view (one reference, the caller's), or null when the module has no editor or the view
// cannot be made. Main thread.
IPlugView* createEditorView(const EditorViewSetup& setup) noexcept;

} // namespace DISTRHO::vst3
