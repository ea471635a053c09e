// The editor session's product editor, beside the session in the window library: the offscreen
// library below it must not reach up into windows.
#include "EditorSession.hpp"

namespace DISTRHO {

std::unique_ptr<EditorSession> EditorSession::open(const EditorSessionSetup& setup)
{
    return open(setup, &createUI);
}

} // namespace DISTRHO
