// The edit controller: parameter information, the normalised mapping and texts, the cached
// values hosts and the editor read, the program-change parameter, and the processor's state
// read back on this side. It has its own plug-in instance and learns of the processor's
// changes only through the host.
//
// Threads: every call comes from the host's main thread.
#pragma once

#include "Vst3Abi.hpp"
#include "Vst3Parameters.hpp"
#include "Vst3PluginSide.hpp"

#include <memory>
#include <vector>

namespace DISTRHO {

class PluginInstance;

namespace vst3 {

class EditorPoint;

class Controller final : public PluginSide<IEditController, IConnectionPoint> {
public:
    Controller();
    ~Controller() override;

    tresult setComponentState(IBStream* state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    int32_t getParameterCount() override;
    tresult getParameterInfo(int32_t paramIndex, ParameterInfo* info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, char16* string) override;
    tresult getParamValueByString(ParamID id, char16* string, ParamValue* valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(const char* name) override;

    tresult notify(IMessage* message) override;

    // The editor link (Vst3EditorLink.cpp): a message that arrived at one of the points this
    // controller made for its views, and the end of such a point.
    tresult editorMessage(EditorPoint& point, IMessage* message) noexcept;
    void forgetEditorPoint(EditorPoint& point) noexcept;

private:
    // Wires a new view to a point of the controller's own, both ways.
    void connectEditor(IPlugView& view) noexcept;
    // Moves the cache's changed flags into the marks of every connected view.
    void collectChangedValues() noexcept;
    // "parameter-set" to the editor for one identifier with its cached value (or the program);
    // with `onlyChanged`, only when the view's mark says it has not been sent it yet.
    void sendValueToEditor(EditorPoint& point, ParamID id, bool onlyChanged) noexcept;
    void sendReady(EditorPoint& point) noexcept;
    tresult editorEdit(IMessage* message) noexcept;
    tresult editorSetsValue(IMessage* message) noexcept;

    FUnknown* findInterface(const uint8_t* iid) noexcept override;
    void instanceDropping() noexcept override;
    bool checkId(ParamID id) const noexcept;

    HostReference<IComponentHandler> fComponentHandler;
    // The points of live views, not counted: each tells the controller when it goes.
    std::vector<EditorPoint*> fEditorPoints;
};

} // namespace vst3
} // namespace DISTRHO
