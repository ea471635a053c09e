// The Win32 side of the editor's host window, under wine: panes of the process's host window,
// the thread's message loop, the window's pixels and pointer messages posted to the window.
#include "EditorHostWindow.hpp"

#include "StderrCapture.hpp"
#include "Win32HostWindow.hpp"

#include <cstdio>

namespace hollowave::testsupport {

struct EditorScreen::Server {};

EditorScreen::EditorScreen(const char* geometry)
{
    clearEnvironment("DPF_SCALE_FACTOR");
    fAvailable = Win32HostWindow(1, 1).hwnd() != nullptr;
    // Windows beyond the screen's edge show nothing: a screen too small fails the pictures.
    int width = 0, height = 0;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (std::sscanf(geometry, "%dx%d", &width, &height) == 2 && (screenWidth < width || screenHeight < height))
        std::fprintf(stderr, "the screen is %d x %d, smaller than the %d x %d laid out on it\n", screenWidth,
                     screenHeight, width, height);
}

EditorScreen::~EditorScreen() = default;

struct EditorHostWindow::Native {
    Native(int width, int height, int x, int y) : pane(width, height, x, y) {}
    Win32HostWindow pane;
    POINT pointer{};          // where the last move left it
    bool buttonDown = false;  // moves while it is down are drags
};

EditorHostWindow::EditorHostWindow(int width, int height, int x, int y)
    : fNative(std::make_unique<Native>(width, height, x, y)), fHandle(reinterpret_cast<uintptr_t>(fNative->pane.hwnd()))
{
}

EditorHostWindow::~EditorHostWindow() = default;

std::vector<uintptr_t> EditorHostWindow::children() const
{
    std::vector<uintptr_t> found;
    for (HWND child : fNative->pane.children())
        found.push_back(reinterpret_cast<uintptr_t>(child));
    return found;
}

uintptr_t EditorHostWindow::editor() const
{
    const std::vector<uintptr_t> found = children();
    return found.size() == 1 ? found[0] : 0;
}

WindowPixels EditorHostWindow::editorPixels(int width, int height) const
{
    const WindowPixels client = readWindowPixels(reinterpret_cast<HWND>(editor()));
    if (client.width < width || client.height < height)
        return WindowPixels();
    return collectPixels(width, height, [&](int x, int y) { return client.at(x, y); });
}

// Posted as the system posts pointer input: client coordinates, and the button's flag on the
// moves it is held through. The host's loop dispatches them on its next turn.
bool EditorHostWindow::pointer(const std::vector<PointerStep>& steps, const std::function<void()>& turn) const
{
    const HWND window = reinterpret_cast<HWND>(editor());
    if (window == nullptr)
        return false;
    POINT& at = fNative->pointer;
    for (const PointerStep& step : steps) {
        if (step.kind == PointerStep::kMove)
            at = {step.x, step.y};
        const LPARAM where = MAKELPARAM(at.x, at.y);
        bool posted = false;
        switch (step.kind) {
        case PointerStep::kMove:
            posted = PostMessageW(window, WM_MOUSEMOVE, fNative->buttonDown ? MK_LBUTTON : 0, where);
            break;
        case PointerStep::kPress:
            fNative->buttonDown = true;
            posted = PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
            break;
        case PointerStep::kRelease:
            fNative->buttonDown = false;
            posted = PostMessageW(window, WM_LBUTTONUP, 0, where);
            break;
        }
        if (!posted)
            return false;
    }
    turn();
    return true;
}

void pumpHostEvents(int ms)
{
    pumpMessagesFor(ms);
}

bool pumpHostEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    return pumpMessagesUntil(done, timeoutMs);
}

} // namespace hollowave::testsupport
