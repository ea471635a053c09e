/*
 * Makes child panes inside one lazily created top-level window, runs the thread's message loop for
 * them and copies their client pixels into memory. The top-level window is made by the first pane
 * and shared by later ones, while each pane object destroys only its own child window. Messages
 * are dispatched only inside the pump functions, so a test must pump for an embedded editor to
 * receive posted messages and timers.
 */
#include "Win32HostWindow.hpp"

namespace hollowave::testsupport {

namespace {

const wchar_t kHostClass[] = L"HollowaveTestHost";

void registerHostClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kHostClass;
    registered = RegisterClassW(&wc) != 0;
}

HWND sharedTopLevel()
{
    // The initialiser runs once per process, so a failed creation is remembered too and later
    // panes get null without another try.
    static HWND window = [] {
        registerHostClass();
        const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
        // The screen less room for the frame: wine shows nothing of a window beyond the screen's
        // edge, and a test that lays out more panes asks for a larger screen.
        RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN) - 40, GetSystemMetrics(SM_CYSCREEN) - 50};
        // Grows the wanted client area to the outer size. The frame pushes left and top below
        // zero, which is why the size passed on is a difference of edges.
        AdjustWindowRectEx(&rect, style, FALSE, 0);
        HWND made = CreateWindowExW(0, kHostClass, L"test host", style, 0, 0, rect.right - rect.left,
                                    rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (made != nullptr) {
            ShowWindow(made, SW_SHOWNORMAL);
            UpdateWindow(made);
        }
        return made;
    }();
    return window;
}

} // namespace

Win32HostWindow::Win32HostWindow(int width, int height, int x, int y)
{
    HWND top = sharedTopLevel();
    if (top == nullptr)
        return;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    fHwnd = CreateWindowExW(0, kHostClass, L"host pane", style, x, y, width, height, top, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (fHwnd != nullptr)
        UpdateWindow(fHwnd);
}

Win32HostWindow::~Win32HostWindow()
{
    destroy();
}

void Win32HostWindow::destroy()
{
    if (fHwnd != nullptr)
        DestroyWindow(fHwnd);
    // Clearing the handle makes a second call harmless, including the destructor's after an
    // explicit destroy().
    fHwnd = nullptr;
}

std::vector<HWND> Win32HostWindow::children() const
{
    std::vector<HWND> found;
    for (HWND child = fHwnd != nullptr ? GetWindow(fHwnd, GW_CHILD) : nullptr; child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        found.push_back(child);
    return found;
}

bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done && done())
            return true;
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        const DWORD elapsed = GetTickCount() - start;
        // At the deadline the condition is asked once more, so a change since the last check still
        // counts. Without a condition the timeout itself is success.
        if (elapsed >= DWORD(timeoutMs))
            return done ? done() : true;
        // Wakes on input, or after at most 5 ms, so done() is polled even when no message comes.
        // With 1998 of 2000 ms gone it waits only 2.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(timeoutMs) - elapsed < 5 ? DWORD(timeoutMs) - elapsed : 5,
                                  QS_ALLINPUT);
    }
}

void pumpMessagesFor(int ms)
{
    pumpMessagesUntil(nullptr, ms);
}

WindowPixels readWindowPixels(HWND window)
{
    WindowPixels shot;
    RECT client{};
    if (window == nullptr || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
        return shot;
    shot.width = client.right;
    shot.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY)) {
            // GDI may batch the copy, so it must be flushed before the bitmap's memory is read
            // directly.
            GdiFlush();
            const auto* rows = static_cast<const uint32_t*>(bits);
            shot.pixels.assign(rows, rows + size_t(shot.width) * size_t(shot.height));
        }
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, screen);
    // A failed copy also resets the size to 0 x 0, so width and height never promise pixels that
    // are not there.
    if (shot.pixels.empty())
        shot = WindowPixels();
    return shot;
}

bool timerMessagesArrive()
{
    // Nothing is dispatched during the sleep, so a running timer with a period under 60 ms is due
    // by the time of the peek.
    Sleep(60);
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE) != 0;
}

} // namespace hollowave::testsupport
