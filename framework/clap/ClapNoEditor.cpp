// The CLAP wrapper without an editor: for programs that drive the wrapper directly and must not
// link a window system. Hosts see no gui extension.
#include "ClapEditorLink.hpp"

namespace DISTRHO {

ClapEditor::~ClapEditor() = default;

std::unique_ptr<ClapEditor> createClapEditor(const ClapEditorLink&)
{
    return nullptr;
}

const void* editorExtension(const char*) noexcept
{
    return nullptr;
}

} // namespace DISTRHO
