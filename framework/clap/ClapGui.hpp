// The CLAP editor of one plug-in instance: the gui extension's calls, the host's timer and file
// descriptor hooks that drive the editor's idle work, and the two channels between the editor
// and the rest of the instance. The editor itself is an EditorSession; this object only adapts
// the host's calls to it and keeps the host honest.
//
// Edits leave the editor as entries in the instance's editor queue (gesture begin, value, gesture
// end); the next process or params flush sends them to the host, and the host is asked for a
// flush after each one, so edits also travel while the host is not processing. Values reach the
// editor from the instance's parameter cache on each idle tick: only changed ones, so a meter
// reaches it at most once per tick however many blocks ran in between.
//
// The window system is the platform's: "x11" embedded on Linux, where the host's timer support
// (required) drives the 16 ms tick and its posix fd support, when offered, watches the editor's
// X connection; "win32" embedded on Windows, where the editor runs a timer of its own. Floating
// windows are not offered.
//
// A host that calls out of order, offers no timer, hands over a window that is not there, or
// loses the window under the editor gets one diagnostics line per failed check and a failure
// answer; nothing it does brings the host down.
//
// Threads: the host's main thread only, like every gui, timer and fd call of the standard.
#pragma once

#include "ClapEditorLink.hpp"
#include "EditorSession.hpp"

#include <cstdint>
#include <memory>

namespace DISTRHO {

class ClapGui final : public ClapEditor, private UIHost, private EditorSessionClient {
public:
    // The window API this platform offers.
    static const char* platformApi() noexcept;

    explicit ClapGui(const ClapEditorLink& link);
    ~ClapGui() override;

    ClapGui(const ClapGui&) = delete;
    ClapGui& operator=(const ClapGui&) = delete;

    // Plug-in init: keeps the host's gui, timer, fd and params extensions (any may be null).
    void fetchHostExtensions() override;

    // The gui extension.
    bool isApiSupported(const char* api, bool isFloating) const noexcept;
    bool preferredApi(const char** api, bool* isFloating) const noexcept;
    bool create(const char* api, bool isFloating);
    void destroy();
    bool setScale(double scale);
    // Before the editor exists: the base size at the scale it will open with (the host's, else
    // the platform's), so a host that sizes its window first makes room for the right size.
    bool getSize(uint32_t* width, uint32_t* height);
    bool canResize() const noexcept { return kEditorIsResizable; }
    bool getResizeHints(clap_gui_resize_hints_t* hints);
    bool adjustSize(uint32_t* width, uint32_t* height);
    bool setSize(uint32_t width, uint32_t height);
    bool setParent(const clap_window_t* window);
    bool setTransient(const clap_window_t* window);
    void suggestTitle(const char* title);
    bool show();
    bool hide();

    // Timer and fd support.
    void onTimer(clap_id timerId);
    void onFd(int fd, uint32_t flags);

    bool hasEditor() const noexcept { return fSession != nullptr; }

private:
    // UIHost: the editor's edits.
    void editParameter(uint32_t index, bool started) override;
    void setParameterValue(uint32_t index, float value) override;
    void sizeRequested(uint width, uint height) override;
    // EditorSessionClient: values for the editor on each tick; the window's loss.
    void feedChangedValues(UIInstance& editor) override;
    void windowWentAway() override;

    bool buildEditor(uintptr_t parent);
    void closeEditor();
    void startTicking();
    void stopTicking();
    void requestFlush() noexcept;
    bool checkCreated(const char* call) const noexcept;

    const clap_host_t* const fHost;
    PluginInstance& fPlugin;
    ParameterCache& fCache;
    ClapEventQueue& fQueue;
    const uint32_t& fCurrentProgram;

    const clap_host_gui_t* fHostGui = nullptr;
    const clap_host_timer_support_t* fHostTimer = nullptr;
    const clap_host_posix_fd_support_t* fHostFd = nullptr;
    const clap_host_params_t* fHostParams = nullptr;

    bool fCreated = false;
    double fScale = 0.0;             // 0: the host set none
    EditorSize fPendingSize{0, 0};   // a size set before the editor existed
    std::unique_ptr<EditorSession> fSession;
    uintptr_t fParent = 0;           // the host's window the editor lives in
    uint32_t fProgramShown = 0;
    bool fTimerRegistered = false;
    clap_id fTimerId = clapabi::kInvalidId;
    int fRegisteredFd = -1;
};

} // namespace DISTRHO
