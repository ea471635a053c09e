// The window library's half of UIInstanceProduct.cpp: a session with the product's editor.
#include "EditorSession.hpp"

namespace DISTRHO {

std::unique_ptr<EditorSession> EditorSession::open(const EditorSessionSetup& setup)
{
    return open(setup, &createUI);
}

} // namespace DISTRHO
