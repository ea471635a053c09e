// The C tables of the editor's extensions: gui everywhere; on Linux also the plug-in side of
// timer support and posix fd support, through which the host drives the editor. Each entry finds
// its instance like the other tables do (ClapCallbacks.hpp) and hands the call to its ClapGui.
#include "ClapCallbacks.hpp"
#include "ClapGui.hpp"

#include <cstring>

namespace DISTRHO {

namespace {

// The module's instances all carry a ClapGui: createClapEditor() in this variant makes one.
template <class Result, class Call>
Result withGui(const clap_plugin_t* plugin, Result fallback, Call&& call) noexcept
{
    // Result takes its type from fallback, so passing false makes a bool call whose answer is
    // false when the instance has no editor.
    return guarded(plugin, fallback, [&](ClapPluginInstance& self) {
        ClapEditor* editor = self.editor();
        return editor != nullptr ? call(static_cast<ClapGui&>(*editor)) : fallback;
    });
}

template <class Call>
void withGuiVoid(const clap_plugin_t* plugin, Call&& call) noexcept
{
    // The 0 is a dummy: withGui has to return a value on both branches, so calls without a result
    // borrow an int and drop it.
    withGui(plugin, 0, [&call](ClapGui& gui) {
        call(gui);
        return 0;
    });
}

bool guiIsApiSupported(const clap_plugin_t* plugin, const char* api, bool isFloating)
{
    return withGui(plugin, false, [&](ClapGui& gui) { return gui.isApiSupported(api, isFloating); });
}

// When this returns false for want of an editor, neither output has been written, so the host must
// not read them. The same holds for the sizes and hints below.
bool guiGetPreferredApi(const clap_plugin_t* plugin, const char** api, bool* isFloating)
{
    return withGui(plugin, false, [&](ClapGui& gui) { return gui.preferredApi(api, isFloating); });
}

bool guiCreate(const clap_plugin_t* plugin, const char* api, bool isFloating)
{
    return withGui(plugin, false, [&](ClapGui& gui) { return gui.create(api, isFloating); });
}

void guiDestroy(const clap_plugin_t* plugin)
{
    withGuiVoid(plugin, [](ClapGui& gui) { gui.destroy(); });
}

// True says that the scale was accepted, not that a window changed, as the editor may not be open
// yet.
bool guiSetScale(const clap_plugin_t* plugin, double scale)
{
    return withGui(plugin, false, [&](ClapGui& gui) { return gui.setScale(scale); });
}

bool guiGetSize(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height)
{
    return withGui(plugin, false, [&](ClapGui& gui) { return gui.getSize(width, height); });
}

bool guiCanResize(const clap_plugin_t* plugin)
{
    // The answer does not depend on the editor's state, yet it goes through withGui so that an
    // instance without an editor says no.
    return withGui(plugin, false, [](ClapGui& gui) { return gui.canResize(); });
}

bool guiGetResizeHints(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints)
{
    return withGui(plugin, false, [&](ClapGui& gui) { return gui.getResizeHints(hints); });
}

bool guiAdjustSize(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height)
{
    return withGui(plugin, false, [&](ClapGui& gui) { return gui.adjustSize(width, height); });
}

bool guiSetSize(const clap_plugin_t* plugin, uint32_t width, uint32_t height)
{
    return withGui(plugin, false, [&](ClapGui& gui) { return gui.setSize(width, height); });
}

bool guiSetParent(const clap_plugin_t* plugin, const clap_window_t* window)
{
    return withGui(plugin, false, [&](ClapGui& gui) { return gui.setParent(window); });
}

bool guiSetTransient(const clap_plugin_t* plugin, const clap_window_t* window)
{
    return withGui(plugin, false, [&](ClapGui& gui) { return gui.setTransient(window); });
}

void guiSuggestTitle(const clap_plugin_t* plugin, const char* title)
{
    withGuiVoid(plugin, [&](ClapGui& gui) { gui.suggestTitle(title); });
}

bool guiShow(const clap_plugin_t* plugin)
{
    return withGui(plugin, false, [](ClapGui& gui) { return gui.show(); });
}

bool guiHide(const clap_plugin_t* plugin)
{
    return withGui(plugin, false, [](ClapGui& gui) { return gui.hide(); });
}

// The entries are matched by position and must follow the member order of clap_plugin_gui_t.
// Several share a signature, such as set_parent and set_transient, get_size and adjust_size, or
// show and hide, so the compiler would not notice a swap.
constexpr clap_plugin_gui_t kGui = {guiIsApiSupported, guiGetPreferredApi, guiCreate,   guiDestroy,
                                    guiSetScale,       guiGetSize,         guiCanResize, guiGetResizeHints,
                                    guiAdjustSize,     guiSetSize,         guiSetParent, guiSetTransient,
                                    guiSuggestTitle,   guiShow,            guiHide};

#ifndef _WIN32
void timerOnTimer(const clap_plugin_t* plugin, clap_id timerId)
{
    // The timer is also the main-thread moment for the audio thread's diagnostics: some hosts
    // never call on_main_thread.
    guardedVoid(plugin, [](ClapPluginInstance& self) { self.onMainThread(); });
    // Comes after the diagnostics because the tick may lead the host to destroy the editor. The
    // diagnostics run for any timer id, while onTimer ignores ids other than its own.
    withGuiVoid(plugin, [&](ClapGui& gui) { gui.onTimer(timerId); });
}

void fdOnFd(const clap_plugin_t* plugin, int fd, uint32_t flags)
{
    // flags is passed on, but onFd goes by the descriptor alone.
    withGuiVoid(plugin, [&](ClapGui& gui) { gui.onFd(fd, flags); });
}

// Static tables, because the host keeps the pointer that editorExtension returns and calls through
// it later.
constexpr clap_plugin_timer_support_t kTimerSupport = {timerOnTimer};
constexpr clap_plugin_posix_fd_support_t kPosixFdSupport = {fdOnFd};
#endif

} // namespace

// id must not be null, since strcmp reads it at once. Null as the answer means that the editor
// side has no such extension.
const void* editorExtension(const char* id) noexcept
{
    if (std::strcmp(id, clapabi::kExtGui) == 0)
        return &kGui;
#ifndef _WIN32
    // Offered only where the host drives the editor; in a Windows build both ids fall through to
    // null.
    if (std::strcmp(id, clapabi::kExtTimerSupport) == 0)
        return &kTimerSupport;
    if (std::strcmp(id, clapabi::kExtPosixFdSupport) == 0)
        return &kPosixFdSupport;
#endif
    return nullptr;
}

} // namespace DISTRHO
