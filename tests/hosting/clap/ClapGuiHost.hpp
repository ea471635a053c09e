// What a CLAP host gives an embedded editor, for tests on every platform: the host's gui,
// timer-support, posix-fd-support and params extensions (each may be withheld), a record of what
// the plug-in asked of them, and a way to run the registered timers and watched descriptors as
// the host's main loop would (descriptors on POSIX systems only). The plug-in is created from the
// module's factory and driven only through its binary interface; its editor opens embedded in
// the platform's window ("x11" on Linux, "win32" on Windows).
#pragma once

#include "ClapAbi.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hollowave::testhost {

class GuiHost {
public:
    struct Offer {
        bool gui = true;
        bool timer = true;
        bool fd = true;
        bool params = true;
    };

    explicit GuiHost(Offer offer);
    GuiHost() : GuiHost(Offer()) {}
    const clap_host_t* host() const noexcept { return &fHost; }

    // What the plug-in asked for.
    std::map<clap_id, uint32_t> timers;  // id -> period in ms, while registered
    std::map<int, uint32_t> fds;         // descriptor -> interest, while registered
    uint32_t timerRegistrations = 0;
    uint32_t flushRequests = 0;
    uint32_t hintChanges = 0;
    uint32_t closedDestroyed = 0;
    // Runs inside the host's closed() callback (a host that destroys the gui when told).
    std::function<void()> whenClosed;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;

    // One pass of the host's main loop: every watched descriptor that is readable, then every
    // registered timer.
    void runMainLoopOnce(const clap_plugin_t* plugin);

private:
    Offer fOffer;
    clap_host_t fHost;
    clap_host_gui_t fGui;
    clap_host_timer_support_t fTimer;
    clap_host_posix_fd_support_t fFd;
    clap_host_params_t fParams;
    clap_id fNextTimer = 7;
};

// A plug-in made by the module's factory on a GuiHost, with its gui-related tables.
// The platform's window API and a window of it.
extern const char* const kPlatformWindowApi;
clap_window_t platformWindow(uintptr_t handle);

class GuiPlugin {
public:
    GuiPlugin(const clap_plugin_entry_t& entry, GuiHost& host);
    ~GuiPlugin();
    GuiPlugin(const GuiPlugin&) = delete;
    GuiPlugin& operator=(const GuiPlugin&) = delete;

    const clap_plugin_t* plugin() const noexcept { return fPlugin; }
    const clap_plugin_gui_t* gui() const noexcept { return fGui; }
    const clap_plugin_params_t* params() const noexcept { return fParams; }
    const clap_plugin_timer_support_t* timer() const noexcept { return fTimer; }
    const clap_plugin_posix_fd_support_t* fd() const noexcept { return fFd; }

    // The embedded form hosts use: create for the platform's API, set the parent (an X window
    // id or an HWND), show.
    bool open(uintptr_t parent);
    void close();
    // The API get_preferred_api names, or "" when it fails or prefers a floating window.
    std::string preferredEmbeddedApi() const;

private:
    const clap_plugin_t* fPlugin = nullptr;
    const clap_plugin_gui_t* fGui = nullptr;
    const clap_plugin_params_t* fParams = nullptr;
    const clap_plugin_timer_support_t* fTimer = nullptr;
    const clap_plugin_posix_fd_support_t* fFd = nullptr;
};

} // namespace hollowave::testhost
