// The controller's side of the editor link: the connection point the controller makes for each
// view it creates and wires to the view's own point. Messages from the editor (target 1) go to
// the controller's protocol handling (Controller::editorMessage, Vst3EditorLink.cpp); messages
// meant for the editor (target 2) that arrive here are passed on to the view.
//
// Lifetimes: the view holds this point with a reference of its own and releases it when it
// goes; this point holds the view's point without one (the view always outlives its use here),
// and the controller without one (the controller tells its points when it goes first).
//
// Threads: the host's user-interface thread.
#pragma once

#include "Vst3Abi.hpp"
#include "Vst3Object.hpp"

#include <vector>

namespace DISTRHO::vst3 {

class Controller;

class EditorPoint final : public Object<IConnectionPoint> {
public:
    explicit EditorPoint(Controller& controller) noexcept : fController(&controller) {}
    ~EditorPoint() override;

    tresult connect(IConnectionPoint* other) override;
    tresult disconnect(IConnectionPoint* other) override;
    tresult notify(IMessage* message) override;

    // The view's point, null until connected and after disconnecting.
    IConnectionPoint* view() const noexcept { return fView; }
    // The controller went away first: later messages are refused.
    void controllerGone() noexcept { fController = nullptr; }

    // Between the editor's "init" and its "close".
    bool fConnectedToUI = false;
    // The values that changed since this view was last sent them, one mark an identifier: the
    // controller moves the cache's changed flags into the marks of every connected view, so
    // each view takes its own and none takes another's.
    std::vector<bool> fOwed;

private:
    FUnknown* findInterface(const uint8_t* iid) noexcept override;

    Controller* fController;
    IConnectionPoint* fView = nullptr;
};

} // namespace DISTRHO::vst3
