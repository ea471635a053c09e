// A module built without the editor: hosts show their own generic controls.
#include "Vst3EditorView.hpp"

namespace DISTRHO::vst3 {

IPlugView* createEditorView(const EditorViewSetup&) noexcept
{
    return nullptr;
}

} // namespace DISTRHO::vst3
