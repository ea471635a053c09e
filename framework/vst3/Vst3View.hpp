// The editor view as the host sees it: the plug-in view, its connection point to the controller
// and its content-scale face, all one object with one reference count. Created by the
// controller's create-view call (cheaply: hosts make throw-away views just to ask questions),
// it holds the host's frame, the content scale, a size the host set or asked for before the
// editor existed, and while attached the editor wrapper.
//
// Linux takes "X11EmbedWindowID" parents, Windows "HWND". Sizes are physical pixels.
//
// A host that misbehaves (a second attach, an unknown window type, calls before attaching,
// releasing the view while attached, a parent window that disappears) gets a clear answer and
// one diagnostics line, never a crash.
//
// Threads: the host's user-interface thread.
#pragma once

#include "Vst3Abi.hpp"
#include "Vst3EditorView.hpp"
#include "Vst3EditorWrapper.hpp"
#include "Vst3Object.hpp"

#include <memory>

namespace DISTRHO::vst3 {

class View final : public Object<IPlugView, IConnectionPoint, IPlugViewContentScaleSupport>,
                   private EditorWrapperOwner {
public:
    explicit View(const EditorViewSetup& setup) noexcept;
    ~View() override;

    // IPlugView
    tresult isPlatformTypeSupported(const char* type) override;
    tresult attached(void* parent, const char* type) override;
    tresult removed() override;
    tresult onWheel(float distance) override;
    tresult onKeyDown(char16 key, int16_t keyCode, int16_t modifiers) override;
    tresult onKeyUp(char16 key, int16_t keyCode, int16_t modifiers) override;
    tresult getSize(ViewRect* size) override;
    tresult onSize(ViewRect* newSize) override;
    tresult onFocus(TBool state) override;
    tresult setFrame(IPlugFrame* frame) override;
    tresult canResize() override;
    tresult checkSizeConstraint(ViewRect* rect) override;

    // IConnectionPoint: the controller's point for this view.
    tresult connect(IConnectionPoint* other) override;
    tresult disconnect(IConnectionPoint* other) override;
    tresult notify(IMessage* message) override;

    // IPlugViewContentScaleSupport
    tresult setContentScaleFactor(float factor) override;

private:
    FUnknown* findInterface(const uint8_t* iid) noexcept override;

    // EditorWrapperOwner
    IHostApplication* hostApplication() const noexcept override { return fHostApplication.get(); }
    IConnectionPoint* connection() const noexcept override { return fConnection.get(); }
    void editorRequestsSize(EditorSize size) noexcept override;

    // The host's content scale, or 1 when it set none.
    double hostScale() const noexcept;
    tresult keyEvent(char16 key) noexcept;

    HostReference<IHostApplication> fHostApplication;
    HostReference<IConnectionPoint> fConnection;
    // The host keeps its frame alive from set-frame to set-frame(null); it is not counted here.
    IPlugFrame* fFrame = nullptr;
    double fScaleFactor = 0.0;  // the host's content scale, once it set one the editor takes
    double fSampleRate = 0.0;
    // A size the host set before attaching, and whether it asked for one.
    bool fHasHostSize = false;
    EditorSize fHostSize{0, 0};
    bool fSizeAskedBeforeAttach = false;
    // A size the editor asked the host for, answered by get-size until the host applies it.
    bool fHasRequestedSize = false;
    EditorSize fRequestedSize{0, 0};
    bool fHostResizing = false;
    std::unique_ptr<EditorWrapper> fEditor;
};

} // namespace DISTRHO::vst3
