// The Windows window: a child of the host's HWND (or a top-level window), painted with
// SetDIBitsToDevice from the canvas picture, whose 0xAARRGGBB pixels are a top-down 32-bit DIB
// as they are. Input arrives as window messages and goes to the UIInstance as widget events.
// A child window is served by the host's message loop; a top-level one pumps its own messages
// in idle().
//
// Only the parts of the picture that changed are drawn, invalidated and painted; nothing is
// drawn while the window or an ancestor is hidden (hosts hide editors without closing them), and
// the system asks for a paint when it shows again.
//
// A host may destroy its window while the editor's child is still in it: the system destroys
// the child with it, and the window counts as closed from then on (its handle is forgotten, never
// used again).
#include "UIWindow.hpp"

#include "PluginInfo.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>

#include <cstdio>

namespace DISTRHO {

namespace {

uint modifiersNow() noexcept
{
    uint mod = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        mod |= DGL::kModifierShift;
    if (GetKeyState(VK_CONTROL) < 0)
        mod |= DGL::kModifierControl;
    if (GetKeyState(VK_MENU) < 0)
        mod |= DGL::kModifierAlt;
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0)
        mod |= DGL::kModifierSuper;
    return mod;
}

class Win32Window final : public UIWindow {
public:
    explicit Win32Window(UIInstance& instance) : fInstance(instance) {}

    ~Win32Window() override
    {
        if (fHwnd != nullptr) {
            SetWindowLongPtrW(fHwnd, GWLP_USERDATA, 0);
            DestroyWindow(fHwnd);
        }
        if (fClassAtom != 0)
            UnregisterClassW(reinterpret_cast<LPCWSTR>(uintptr_t(fClassAtom)), instanceHandle());
    }

    bool open(uintptr_t parent, const char* title)
    {
        // A class name of this window's own, so two modules that carry this code never share
        // (and never unregister) each other's class.
        wchar_t className[64];
        std::swprintf(className, 64, L"HollowaveUI-%p", static_cast<void*>(this));
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = &Win32Window::windowProc;
        wc.hInstance = instanceHandle();
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = className;
        fClassAtom = RegisterClassExW(&wc);
        if (fClassAtom == 0)
            return false;
        fChild = parent != 0;
        const DWORD style = fChild ? (WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS)
                                   : (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
        RECT rect{0, 0, LONG(fInstance.getWidth()), LONG(fInstance.getHeight())};
        if (!fChild)
            AdjustWindowRectEx(&rect, style, FALSE, 0);
        // The window's name, as a host's window list shows it.
        wchar_t wideTitle[256] = L"";
        MultiByteToWideChar(CP_UTF8, 0, title != nullptr && *title != '\0' ? title : DISTRHO_PLUGIN_NAME,
                            -1, wideTitle, 256);
        fHwnd = CreateWindowExW(0, className, wideTitle, style, fChild ? 0 : CW_USEDEFAULT,
                                fChild ? 0 : CW_USEDEFAULT, rect.right - rect.left,
                                rect.bottom - rect.top,
                                fChild ? reinterpret_cast<HWND>(parent) : nullptr, nullptr,
                                instanceHandle(), this);
        return fHwnd != nullptr;
    }

    uintptr_t nativeHandle() const noexcept override { return reinterpret_cast<uintptr_t>(fHwnd); }

    void show() override
    {
        if (fHwnd == nullptr)
            return;
        ShowWindow(fHwnd, fChild ? SW_SHOWNA : SW_SHOWNORMAL);
        UpdateWindow(fHwnd);
    }

    void hide() override
    {
        if (fHwnd != nullptr)
            ShowWindow(fHwnd, SW_HIDE);
    }

    void setSize(uint width, uint height) override
    {
        width = width < 1 ? 1 : width;
        height = height < 1 ? 1 : height;
        if (fHwnd == nullptr) {
            fInstance.setSize(width, height);
            return;
        }
        RECT rect{0, 0, LONG(width), LONG(height)};
        if (!fChild)
            AdjustWindowRectEx(&rect, DWORD(GetWindowLongPtrW(fHwnd, GWL_STYLE)), FALSE, 0);
        SetWindowPos(fHwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        fInstance.setSize(width, height);
    }

    void idle() override
    {
        if (!fChild) {
            MSG msg;
            while (fHwnd != nullptr && PeekMessageW(&msg, fHwnd, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (fHwnd == nullptr || !fInstance.needsRepaint() || !IsWindowVisible(fHwnd) ||
            IsIconic(GetAncestor(fHwnd, GA_ROOT)))
            return;
        const DGL::DamageRegion& changed = fInstance.renderChanges();
        for (int i = 0; i < changed.count(); ++i) {
            const RECT r{changed[i].x0, changed[i].y0, changed[i].x1, changed[i].y1};
            InvalidateRect(fHwnd, &r, FALSE);
        }
        UpdateWindow(fHwnd);
    }

    void waitForEvents(int timeoutMs) override
    {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(timeoutMs < 0 ? 0 : timeoutMs),
                                  QS_ALLINPUT);
    }

    bool isClosed() const noexcept override { return fClosed || fGone; }

private:
    static HINSTANCE instanceHandle() noexcept
    {
        // The module this code lives in (the plug-in's DLL), not the host's executable.
        HMODULE module = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&Win32Window::windowProc), &module);
        return module;
    }

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        Win32Window* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self != nullptr) {
            LRESULT result = 0;
            if (self->handle(message, wParam, lParam, result))
                return result;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void mouse(uint button, bool press, LPARAM lParam)
    {
        if (press)
            SetCapture(fHwnd);
        else if (GetCapture() == fHwnd)
            ReleaseCapture();
        DGL::Widget::MouseEvent ev;
        ev.mod = modifiersNow();
        ev.time = uint(GetMessageTime());
        ev.button = button;
        ev.press = press;
        ev.pos = DGL::Point<double>(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ev.absolutePos = ev.pos;
        fInstance.mouseEvent(ev);
    }

    void motion(int x, int y)
    {
        DGL::Widget::MotionEvent ev;
        ev.mod = modifiersNow();
        ev.time = uint(GetMessageTime());
        ev.pos = DGL::Point<double>(x, y);
        ev.absolutePos = ev.pos;
        fInstance.motionEvent(ev);
    }

    void wheel(double dx, double dy, LPARAM lParam)
    {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; // screen coordinates
        ScreenToClient(fHwnd, &p);
        DGL::Widget::ScrollEvent ev;
        ev.mod = modifiersNow();
        ev.time = uint(GetMessageTime());
        ev.pos = DGL::Point<double>(p.x, p.y);
        ev.absolutePos = ev.pos;
        ev.delta = DGL::Point<double>(dx, dy);
        ev.direction = dy > 0 ? DGL::kScrollUp
                       : dy < 0 ? DGL::kScrollDown
                       : dx < 0 ? DGL::kScrollLeft
                                : DGL::kScrollRight;
        fInstance.scrollEvent(ev);
    }

    // Paints the part the system asks for (what changed, or what was uncovered), drawing
    // first whatever the editor asked for meanwhile. What that drawing changed outside the part
    // asked for is invalidated too (a new size redraws everything, but the system asks only for
    // the newly uncovered strip), so it is painted next and never left stale.
    void paint()
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(fHwnd, &ps);
        if (fInstance.needsRepaint() || fInstance.image().getWidth() != fInstance.getWidth() ||
            fInstance.image().getHeight() != fInstance.getHeight()) {
            const DGL::DamageRegion& changed = fInstance.renderChanges();
            for (int i = 0; i < changed.count(); ++i) {
                const RECT r{changed[i].x0, changed[i].y0, changed[i].x1, changed[i].y1};
                InvalidateRect(fHwnd, &r, FALSE);
            }
        }
        const DGL::RasterImage& picture = fInstance.image();
        const DGL::PixelRect part =
            DGL::PixelRect{int(ps.rcPaint.left), int(ps.rcPaint.top), int(ps.rcPaint.right),
                           int(ps.rcPaint.bottom)}
                .clippedTo(picture.getWidth(), picture.getHeight());
        if (!part.empty()) {
            // The rows of the part as a top-down DIB of their own, so no bottom-up source
            // arithmetic is involved.
            const int rows = part.y1 - part.y0;
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = LONG(picture.getWidth());
            info.bmiHeader.biHeight = -LONG(rows);
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, part.x0, part.y0, DWORD(part.x1 - part.x0), DWORD(rows), part.x0, 0, 0,
                              UINT(rows), picture.row(unsigned(part.y0)), &info, DIB_RGB_COLORS);
        }
        EndPaint(fHwnd, &ps);
    }

    bool handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
    {
        switch (message) {
        case WM_ERASEBKGND:
            result = 1;
            return true;
        case WM_PAINT:
            paint();
            return true;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED)
                fInstance.setSize(LOWORD(lParam), HIWORD(lParam));
            return true;
        case WM_GETMINMAXINFO:
            if (!fChild && fInstance.getMinimumWidth() != 0) {
                RECT rect{0, 0, LONG(fInstance.getMinimumWidth()),
                          LONG(fInstance.getMinimumHeight())};
                AdjustWindowRectEx(&rect, DWORD(GetWindowLongPtrW(fHwnd, GWL_STYLE)), FALSE, 0);
                MINMAXINFO* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
                mmi->ptMinTrackSize.x = rect.right - rect.left;
                mmi->ptMinTrackSize.y = rect.bottom - rect.top;
                return true;
            }
            return false;
        case WM_SIZING:
            if (!fChild && fInstance.isAspectRatioKept()) {
                // Keep the client area at the minimum size's ratio while the user drags.
                RECT* r = reinterpret_cast<RECT*>(lParam);
                RECT frame{0, 0, 0, 0};
                AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(fHwnd, GWL_STYLE)), FALSE, 0);
                const LONG extraW = frame.right - frame.left, extraH = frame.bottom - frame.top;
                uint w = uint(r->right - r->left - extraW), h = uint(r->bottom - r->top - extraH);
                fInstance.constrainSize(w, h);
                if (wParam == WMSZ_LEFT || wParam == WMSZ_TOPLEFT || wParam == WMSZ_BOTTOMLEFT)
                    r->left = r->right - LONG(w) - extraW;
                else
                    r->right = r->left + LONG(w) + extraW;
                if (wParam == WMSZ_TOP || wParam == WMSZ_TOPLEFT || wParam == WMSZ_TOPRIGHT)
                    r->top = r->bottom - LONG(h) - extraH;
                else
                    r->bottom = r->top + LONG(h) + extraH;
                result = TRUE;
                return true;
            }
            return false;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            mouse(1, message == WM_LBUTTONDOWN, lParam);
            return true;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            mouse(2, message == WM_RBUTTONDOWN, lParam);
            return true;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            mouse(3, message == WM_MBUTTONDOWN, lParam);
            return true;
        case WM_XBUTTONDOWN:
        case WM_XBUTTONUP:
            mouse(GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? 4 : 5, message == WM_XBUTTONDOWN,
                  lParam);
            result = TRUE;
            return true;
        case WM_MOUSEMOVE: {
            // Windows tells of the pointer leaving only when asked, once per entry.
            if (!fTrackingLeave) {
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, fHwnd, 0};
                fTrackingLeave = TrackMouseEvent(&track) != FALSE;
            }
            motion(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return true;
        }
        case WM_MOUSELEAVE: {
            // The pointer went elsewhere: the editor learns it as a move to a point outside, so
            // whatever it shows for the point under the pointer goes. Not during a drag, which
            // holds the pointer until the release.
            fTrackingLeave = false;
            if (GetCapture() != fHwnd)
                motion(kPointerOutside, kPointerOutside);
            return true;
        }
        case WM_MOUSEWHEEL:
            wheel(0.0, double(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA, lParam);
            return true;
        case WM_MOUSEHWHEEL:
            wheel(double(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA, 0.0, lParam);
            return true;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            fInstance.focus(message == WM_SETFOCUS);
            return false;
        case WM_NCDESTROY:
            // Only a destruction the window did not start itself reaches here (the destructor
            // detaches first): the host's window went and took this one along.
            SetWindowLongPtrW(fHwnd, GWLP_USERDATA, 0);
            fHwnd = nullptr;
            fGone = true;
            return false;
        case WM_CLOSE:
            if (!fChild) {
                fClosed = true;
                hide();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    UIInstance& fInstance;
    HWND fHwnd = nullptr;
    ATOM fClassAtom = 0;
    bool fChild = false;
    bool fClosed = false;
    bool fGone = false;
    bool fTrackingLeave = false;
};

} // namespace

std::unique_ptr<UIWindow> UIWindow::create(UIInstance& instance, uintptr_t parent,
                                           const char* title)
{
    std::unique_ptr<Win32Window> window(new Win32Window(instance));
    if (!window->open(parent, title))
        return nullptr;
    return window;
}

} // namespace DISTRHO
