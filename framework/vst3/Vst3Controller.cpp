#include "Vst3Controller.hpp"

#include "Vst3EditorLink.hpp"
#include "Vst3EditorView.hpp"
#include "Vst3Module.hpp"
#include "Vst3Streams.hpp"
#include "Vst3Strings.hpp"

#include "DiagnosticsLog.hpp"
#include "ParameterMapping.hpp"
#include "PluginInstance.hpp"
#include "SavedState.hpp"

#include <cstring>

namespace DISTRHO::vst3 {

Controller::Controller() = default;

Controller::~Controller()
{
    for (EditorPoint* point : fEditorPoints)
        point->controllerGone();
}

FUnknown* Controller::findInterface(const uint8_t* iid) noexcept
{
    if (sameUid(iid, kIidFUnknown) || sameUid(iid, kIidPluginBase) || sameUid(iid, kIidEditController))
        return static_cast<IEditController*>(this);
    if (sameUid(iid, kIidConnectionPoint))
        return static_cast<IConnectionPoint*>(this);
    return nullptr;
}

void Controller::instanceDropping() noexcept
{
    fComponentHandler.reset();
}

bool Controller::checkId(ParamID id) const noexcept
{
    return HOLLOWAVE_CHECK(id < fParameters->count());
}

namespace {

// What the processor's state says becomes the controller's cached values; the editor learns of
// each from its changed flag.
class ControllerStateListener final : public StateReadListener {
public:
    ControllerStateListener(ParameterCache& cache, uint32_t& program) : fCache(cache), fProgram(program) {}
    void programRead(uint32_t program) override
    {
        fProgram = program;
        fCache.setValueChanged(kParameterProgram, float(program));
    }
    void parameterRead(uint32_t index, float value) override
    {
        fCache.setValueChanged(kFirstPluginParameter + index, value);
    }

private:
    ParameterCache& fCache;
    uint32_t& fProgram;
};

} // namespace

tresult Controller::setComponentState(IBStream* state)
{
    if (!checkInstance())
        return kNotInitialized;
    ControllerStateListener listener(fParameters->cache(), fCurrentProgram);
    const tresult answer = readSavedState(state, listener);
    // An open editor shows a loaded project at once rather than on its next tick.
    collectChangedValues();
    for (EditorPoint* point : fEditorPoints)
        if (point->fConnectedToUI)
            for (ParamID id = kParameterProgram; id < fParameters->count(); ++id)
                sendValueToEditor(*point, id, true);
    return answer;
}

// The controller keeps nothing of its own: everything it shows comes from the processor's state.
tresult Controller::setState(IBStream*)
{
    return kNotImplemented;
}

tresult Controller::getState(IBStream*)
{
    return kNotImplemented;
}

int32_t Controller::getParameterCount()
{
    if (!checkInstance())
        return 0;
    return int32_t(fParameters->count());
}

tresult Controller::getParameterInfo(int32_t paramIndex, ParameterInfo* info)
{
    if (!checkInstance())
        return kNotInitialized;
    if (info == nullptr || paramIndex < 0 || !checkId(ParamID(paramIndex)))
        return kInvalidArgument;
    fParameters->fillInfo(ParamID(paramIndex), *info);
    return kResultOk;
}

tresult Controller::getParamStringByValue(ParamID id, ParamValue valueNormalized, char16* string)
{
    if (!checkInstance())
        return kNotInitialized;
    if (string == nullptr || !checkId(id))
        return kInvalidArgument;
    char text[128];
    if (!fParameters->valueText(id, valueNormalized, text, sizeof(text)))
        return kInvalidArgument;
    copyUtf16(string, 128, text);
    return kResultOk;
}

tresult Controller::getParamValueByString(ParamID id, char16* string, ParamValue* valueNormalized)
{
    if (!checkInstance())
        return kNotInitialized;
    if (string == nullptr || valueNormalized == nullptr || !checkId(id))
        return kInvalidArgument;
    try {
        double normalized = 0.0;
        if (!fParameters->parseText(id, asciiFromUtf16(string), normalized))
            return kInvalidArgument;
        *valueNormalized = normalized;
    } catch (...) {
        return kOutOfMemory;
    }
    return kResultOk;
}

ParamValue Controller::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    if (!checkInstance() || !checkId(id))
        return 0.0;
    if (!HOLLOWAVE_CHECK(valueNormalized >= 0.0 && valueNormalized <= 1.0))
        return 0.0;
    return fParameters->toPlain(id, valueNormalized);
}

ParamValue Controller::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    if (!checkInstance() || !checkId(id))
        return 0.0;
    return fParameters->toNormalized(id, plainValue);
}

ParamValue Controller::getParamNormalized(ParamID id)
{
    if (!checkInstance() || !checkId(id))
        return 0.0;
    return fParameters->toNormalized(id, fParameters->cached(id));
}

tresult Controller::setParamNormalized(ParamID id, ParamValue value)
{
    if (!checkInstance())
        return kNotInitialized;
    if (!HOLLOWAVE_CHECK(value >= 0.0 && value <= 1.0))
        return kInvalidArgument;
    if (!checkId(id))
        return kInvalidArgument;
    ParameterState& parameters = *fParameters;
    ParameterCache& cache = parameters.cache();
    switch (id) {
    case kParameterBufferSize: {
        const double plain = parameters.toPlain(id, value);
        cache.setValue(id, float(plain));
        fPlugin->setBufferSize(uint32_t(plain));
        return kResultOk;
    }
    case kParameterSampleRate: {
        const double plain = parameters.toPlain(id, value);
        cache.setValueChanged(id, float(plain));
        fPlugin->setSampleRate(plain);
        return kResultOk;
    }
    case kParameterProgram: {
        fCurrentProgram = uint32_t(parameters.toPlain(id, value));
        cache.setValueChanged(id, float(fCurrentProgram));
        if (fCurrentProgram < fPlugin->programCount())
            fPlugin->loadProgram(fCurrentProgram);
        for (uint32_t index = 0; index < parameters.pluginParameterCount(); ++index)
            if (!parameters.isOutput(index))
                cache.setValue(kFirstPluginParameter + index, fPlugin->getParameterValue(index));
        if (!HOLLOWAVE_CHECK(fComponentHandler != nullptr))
            return kNotInitialized;
        return fComponentHandler->restartComponent(kParamValuesChanged);
    }
    default:
        break;
    }
    const uint32_t index = id - kFirstPluginParameter;
    float plain = 0.0f;
    if (parameters.applyNormalized(index, value, plain) && !parameters.isOutput(index))
        fPlugin->setParameterValue(index, plain);
    return kResultOk;
}

tresult Controller::setComponentHandler(IComponentHandler* handler)
{
    fComponentHandler.set(handler);
    return kResultOk;
}

// Each call makes a new view (hosts make throw-away views to ask questions), wired to a point
// of the controller's own; the view goes when the host releases it. A second view while the
// first is attached is served like the first, not refused: hosts that move the editor into
// another window (docking, undocking) make the new view before they remove the old one, and a
// refused view would leave them an empty window. Each view has its own marks of what it still
// has to be sent (Vst3EditorLink.cpp), so every open view gets every value.
IPlugView* Controller::createView(const char* name)
{
    if (!checkInstance())
        return nullptr;
    if (!HOLLOWAVE_CHECK(name != nullptr && std::strcmp(name, kViewTypeEditor) == 0))
        return nullptr;
    if (!HOLLOWAVE_CHECK_NAMED(fHostApplication != nullptr, "fHostApplication != nullptr"))
        return nullptr;
    EditorViewSetup setup;
    setup.host = fHostApplication.get();
    setup.sampleRate = fParameters->cached(kParameterSampleRate);
    IPlugView* view = createEditorView(setup);
    if (view != nullptr)
        connectEditor(*view);
    return view;
}

tresult Controller::notify(IMessage* message)
{
    if (!HOLLOWAVE_CHECK(message != nullptr))
        return kInvalidArgument;
    const char* id = message->getMessageID();
    DiagnosticsLog::line("ctrl2view_notify received unknown msg '%s'", id != nullptr ? id : "");
    return kNotImplemented;
}

} // namespace DISTRHO::vst3
