// The editor wrapper: one per attached view. It holds the editor session (the product's editor
// in a child of the host's window), takes the editor's edits to the controller as messages,
// runs the idle cycle (every 16 ms: the editor's idle work, then "idle" to the controller when
// its last answer ended with "ready"; the controller answers within the call), and applies the
// controller's messages to the editor.
//
// Ticks come from the host frame's run loop on Linux (RunLoopTicks) and from the session's own
// window timer on Windows. Events of the window connection between ticks only let the window
// handle its input and draw; they never exchange values, so values reach the editor at most
// once per tick.
//
// Threads: the host's user-interface thread.
#pragma once

#include "Vst3Abi.hpp"
#include "Vst3RunLoop.hpp"

#include "EditorSession.hpp"

#include <memory>

namespace DISTRHO::vst3 {

// What the wrapper needs of its view.
class EditorWrapperOwner {
public:
    virtual IHostApplication* hostApplication() const noexcept = 0;
    // The controller's point, null while the view is not connected.
    virtual IConnectionPoint* connection() const noexcept = 0;
    // The editor asks for another size: the view asks its host frame.
    virtual void editorRequestsSize(EditorSize size) noexcept = 0;

protected:
    ~EditorWrapperOwner() = default;
};

struct EditorWrapperSetup {
    uintptr_t parent = 0;
    double scaleFactor = 0.0; // 0: the platform's own
    double sampleRate = 0.0;
};

class EditorWrapper final : private UIHost, private EditorSessionClient, private RunLoopClient {
public:
    // Null, with a diagnostics line, when the editor's window cannot be made in the parent.
    static std::unique_ptr<EditorWrapper> create(EditorWrapperOwner& owner, const EditorWrapperSetup& setup);
    // Unregisters the ticks, sends "close" if connected, and closes the editor and its window.
    ~EditorWrapper() override;

    EditorSession& session() noexcept { return *fSession; }

    // Starts the idle cycle (Linux: with the run loop of `frame`) and shows the window.
    void start(IPlugFrame* frame) noexcept;
    // The host set another frame (or none) while attached: the ticks move to its run loop,
    // unregistered from the old one while that still exists.
    void frameChanged(IPlugFrame* frame) noexcept;
    // Sent when the editor exists and the view is connected.
    void sendInit() noexcept;
    // A message from the controller (target 2).
    tresult controllerMessage(IMessage* message) noexcept;

private:
    explicit EditorWrapper(EditorWrapperOwner& owner) noexcept : fOwner(owner) {}
    void send(const char* id) noexcept;

    // UIHost: the editor's edits and size requests.
    void editParameter(uint32_t index, bool started) override;
    void setParameterValue(uint32_t index, float value) override;
    void sizeRequested(uint width, uint height) override;
    // EditorSessionClient: the exchange with the controller, once per tick; the window's loss.
    void feedChangedValues(UIInstance& editor) override;
    void windowWentAway() override;
    // RunLoopClient
    void timerTick() noexcept override;
    void connectionReadable() noexcept override;

    EditorWrapperOwner& fOwner;
    std::unique_ptr<EditorSession> fSession;
    RunLoopTicks fTicks;
    bool fReadyForPluginData = false;
    bool fInTick = false;
};

} // namespace DISTRHO::vst3
