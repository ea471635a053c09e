#include "EditorSession.hpp"

#include "EditorScale.hpp"
#include "WindowScale.hpp"

#include <cfloat>
#include <cmath>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <utility>
#include <vector>
#endif

namespace DISTRHO {

EditorSessionClient::~EditorSessionClient() = default;

namespace {

// A side scaled by the ratio of two scale factors. The small bias keeps a side that comes back
// to its old scale (1080 / 1.5 * 1) from landing a hair below its whole value.
uint32_t rescaled(uint32_t side, double from, double to) noexcept
{
    return uint32_t(double(side) / from * to + 1e-6);
}

#ifdef _WIN32
// Thread timers carry no pointer of their own: the sessions that run one are found by its id.
// Only the user-interface thread touches this list.
std::vector<std::pair<UINT_PTR, EditorSession*>>& timerSessions()
{
    static std::vector<std::pair<UINT_PTR, EditorSession*>> sessions;
    return sessions;
}

void CALLBACK onOwnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    for (const auto& entry : timerSessions())
        if (entry.first == id) {
            entry.second->tick();
            return;
        }
}
#endif

} // namespace

std::unique_ptr<EditorSession> EditorSession::open(const EditorSessionSetup& setup,
                                                   UIInstance::Factory factory)
{
    if (setup.parent == 0)
        return nullptr;
    std::unique_ptr<EditorSession> session(new EditorSession());
    UISetup uiSetup;
    uiSetup.host = setup.host;
    const double scale = acceptedScale(setup.scaleFactor);
    uiSetup.scaleFactor = scale != kNoScale ? scale : windowScaleFactor(setup.parent);
    uiSetup.sampleRate = setup.sampleRate;
    session->fEditor = std::make_unique<UIInstance>(uiSetup, factory);
    session->fWindow = UIWindow::create(*session->fEditor, setup.parent, setup.windowName);
    if (session->fWindow == nullptr)
        return nullptr;
    session->fClient = setup.client;
    return session;
}

EditorSession::~EditorSession()
{
    stopOwnTimer();
    // The window goes first: it refers to the editor until it is closed.
    fWindow.reset();
    fEditor.reset();
}

uintptr_t EditorSession::nativeHandle() const noexcept
{
    return fWindowGone ? 0 : fWindow->nativeHandle();
}

EditorSize EditorSession::size() const noexcept
{
    return {fEditor->getWidth(), fEditor->getHeight()};
}

double EditorSession::scaleFactor() const noexcept
{
    return fEditor->getScaleFactor();
}

int EditorSession::eventFd() const noexcept
{
    return fWindow->eventFd();
}

void EditorSession::show()
{
    if (fWindowGone)
        return;
    fWindow->show();
    fShown = true;
    startOwnTimer();
}

void EditorSession::hide()
{
    stopOwnTimer();
    fShown = false;
    if (!fWindowGone)
        fWindow->hide();
}

void EditorSession::setSize(EditorSize size)
{
    if (fWindowGone)
        fEditor->setSize(size.width, size.height);
    else
        fWindow->setSize(size.width, size.height);
}

bool EditorSession::setScaleFactor(double scaleFactor)
{
    const double old = fEditor->getScaleFactor();
    if (acceptedScale(scaleFactor) == kNoScale || std::fabs(scaleFactor - old) < DBL_EPSILON)
        return false;
    fEditor->setScaleFactor(scaleFactor);
    UI& ui = fEditor->ui();
    const SizeConstraints before = fEditor->sizeConstraints();
    ui.setGeometryConstraints(rescaled(before.minimumWidth, old, scaleFactor),
                              rescaled(before.minimumHeight, old, scaleFactor), before.keepAspectRatio);
    const EditorSize now = size();
    setSize(constrainSize({rescaled(now.width, old, scaleFactor), rescaled(now.height, old, scaleFactor)},
                          fEditor->sizeConstraints()));
    return true;
}

void EditorSession::tick()
{
    if (fWindowGone)
        return;
    fEditor->idle();
    if (fClient != nullptr)
        fClient->feedChangedValues(*fEditor);
    fWindow->idle();
    checkWindow();
}

void EditorSession::handleEvents()
{
    if (fWindowGone)
        return;
    fWindow->idle();
    checkWindow();
}

// The client may close the session from its hook (a host that destroys the editor when told),
// so nothing of the session is touched after it.
void EditorSession::checkWindow()
{
    if (!fWindow->isClosed())
        return;
    fWindowGone = true;
    stopOwnTimer();
    if (fClient != nullptr)
        fClient->windowWentAway();
}

#ifdef _WIN32
void EditorSession::startOwnTimer()
{
    if (fOwnTimer != 0)
        return;
    const UINT_PTR id = SetTimer(nullptr, 0, kIdlePeriodMs, &onOwnTimer);
    if (id == 0)
        return;
    fOwnTimer = id;
    timerSessions().emplace_back(id, this);
}

void EditorSession::stopOwnTimer()
{
    if (fOwnTimer == 0)
        return;
    KillTimer(nullptr, UINT_PTR(fOwnTimer));
    auto& sessions = timerSessions();
    for (auto it = sessions.begin(); it != sessions.end(); ++it)
        if (it->second == this) {
            sessions.erase(it);
            break;
        }
    fOwnTimer = 0;
}
#else
void EditorSession::startOwnTimer() {}
void EditorSession::stopOwnTimer() {}
#endif

} // namespace DISTRHO
