// The controller's half of the editor protocol. The editor asks ("init" for everything, "idle"
// for what changed) and the controller answers at once, within the same call, with one
// "parameter-set" per value and a closing "ready"; edits from the editor become the host's
// begin/perform/end edit calls. What changed is first marked by the changed flags of the
// controller's parameter cache (set by sample-rate, program and normalised writes, meters from
// the host included); before any answer those flags move into the marks of every connected
// view, so with two views open (a host re-docking its editor) each is sent every change.
#include "Vst3EditorLink.hpp"

#include "Vst3Controller.hpp"
#include "Vst3Messages.hpp"

#include "DiagnosticsLog.hpp"

#include <algorithm>

namespace DISTRHO::vst3 {

// ---------------------------------------------------------------------------------------------
// The point

EditorPoint::~EditorPoint()
{
    if (fController != nullptr)
        fController->forgetEditorPoint(*this);
}

FUnknown* EditorPoint::findInterface(const uint8_t* iid) noexcept
{
    if (sameUid(iid, kIidFUnknown) || sameUid(iid, kIidConnectionPoint))
        return this;
    return nullptr;
}

tresult EditorPoint::connect(IConnectionPoint* other)
{
    if (!HOLLOWAVE_CHECK(other != nullptr))
        return kInvalidArgument;
    fView = other;
    return kResultOk;
}

tresult EditorPoint::disconnect(IConnectionPoint*)
{
    fView = nullptr;
    fConnectedToUI = false;
    return kResultOk;
}

tresult EditorPoint::notify(IMessage* message)
{
    if (!HOLLOWAVE_CHECK(message != nullptr))
        return kInvalidArgument;
    if (!HOLLOWAVE_CHECK_NAMED(fController != nullptr, "fController != nullptr"))
        return kInternalError;
    return fController->editorMessage(*this, message);
}

// ---------------------------------------------------------------------------------------------
// The controller's side

void Controller::connectEditor(IPlugView& view) noexcept
{
    EditorPoint* point = nullptr;
    try {
        point = new EditorPoint(*this);
        point->fOwed.assign(fParameters->count(), false);
        fEditorPoints.push_back(point);
    } catch (...) {
        if (point != nullptr)
            point->release();
        return;
    }
    void* face = nullptr;
    if (view.queryInterface(kIidConnectionPoint.bytes, &face) == kResultOk && face != nullptr) {
        IConnectionPoint* viewPoint = static_cast<IConnectionPoint*>(face);
        point->connect(viewPoint);
        viewPoint->connect(point);
        viewPoint->release();
    }
    // From here on the view holds the point (or, unconnected, nobody does and it goes now).
    point->release();
}

void Controller::forgetEditorPoint(EditorPoint& point) noexcept
{
    fEditorPoints.erase(std::remove(fEditorPoints.begin(), fEditorPoints.end(), &point), fEditorPoints.end());
}

void Controller::collectChangedValues() noexcept
{
    ParameterCache& cache = fParameters->cache();
    float value = 0.0f;
    for (ParamID id = 0; id < fParameters->count(); ++id) {
        if (!cache.takeChanged(id, value))
            continue;
        for (EditorPoint* point : fEditorPoints)
            if (point->fConnectedToUI)
                point->fOwed[id] = true;
    }
}

void Controller::sendValueToEditor(EditorPoint& point, ParamID id, bool onlyChanged) noexcept
{
    const bool owed = point.fOwed[id];
    point.fOwed[id] = false;
    if (onlyChanged && !owed)
        return;
    float value = fParameters->cache().value(id);
    if (id == kParameterProgram)
        value = float(fCurrentProgram);
    OutgoingMessage(fHostApplication.get(), kMessageParameterSet, kTargetEditor)
        .setInt(kKeyParameter, id)
        .setFloat(kKeyValue, value)
        .send(point.view());
}

void Controller::sendReady(EditorPoint& point) noexcept
{
    OutgoingMessage(fHostApplication.get(), kMessageReady, kTargetEditor).send(point.view());
}

tresult Controller::editorMessage(EditorPoint& point, IMessage* message) noexcept
{
    if (!checkInstance())
        return kNotInitialized;
    const IncomingMessage in(message);
    int64_t target = 0;
    if (!HOLLOWAVE_CHECK_NAMED(in.attributes != nullptr, "attrlist != nullptr"))
        return kInternalError;
    in.getInt(kMessageTargetKey, target);
    if (!HOLLOWAVE_CHECK(target == kTargetController || target == kTargetEditor))
        return kInternalError;
    if (target == kTargetEditor) {
        if (!HOLLOWAVE_CHECK_NAMED(point.view() != nullptr, "fConnection != nullptr"))
            return kInternalError;
        return point.view()->notify(message);
    }

    if (in.is(kMessageInit)) {
        collectChangedValues();
        point.fConnectedToUI = true;
        for (ParamID id = kParameterSampleRate; id < fParameters->count(); ++id)
            sendValueToEditor(point, id, false);
        sendReady(point);
        return kResultOk;
    }
    if (!HOLLOWAVE_CHECK_NAMED(point.fConnectedToUI, "fConnectedToUI"))
        return kInternalError;
    if (in.is(kMessageIdle)) {
        collectChangedValues();
        for (ParamID id = kParameterSampleRate; id < fParameters->count(); ++id)
            sendValueToEditor(point, id, true);
        sendReady(point);
        return kResultOk;
    }
    if (in.is(kMessageClose)) {
        point.fConnectedToUI = false;
        return kResultOk;
    }
    if (in.is(kMessageParameterEdit))
        return editorEdit(message);
    if (in.is(kMessageParameterSet))
        return editorSetsValue(message);
    DiagnosticsLog::line("ctrl2view_notify received unknown msg '%s'", in.id);
    return kNotImplemented;
}

// A gesture begins or ends: the host hears begin-edit or end-edit for that identifier.
tresult Controller::editorEdit(IMessage* message) noexcept
{
    const IncomingMessage in(message);
    int64_t id = 0;
    int64_t started = -1;
    if (!HOLLOWAVE_CHECK(in.getInt(kKeyParameter, id) && id >= kFirstPluginParameter &&
                         id < int64_t(fParameters->count())))
        return kInternalError;
    if (!HOLLOWAVE_CHECK(in.getInt(kKeyStarted, started) && (started == 0 || started == 1)))
        return kInternalError;
    if (!HOLLOWAVE_CHECK_NAMED(fComponentHandler != nullptr, "fComponentHandler != nullptr"))
        return kInternalError;
    return started == 1 ? fComponentHandler->beginEdit(ParamID(id)) : fComponentHandler->endEdit(ParamID(id));
}

// The editor set a value: it goes into the cache (and the controller's plug-in), and the host
// hears it as a perform-edit with its normalised form. The editor is not told its own value.
tresult Controller::editorSetsValue(IMessage* message) noexcept
{
    const IncomingMessage in(message);
    int64_t id = 0;
    double value = 0.0;
    if (!HOLLOWAVE_CHECK(in.getInt(kKeyParameter, id) && id >= kFirstPluginParameter &&
                         id < int64_t(fParameters->count())))
        return kInternalError;
    if (!HOLLOWAVE_CHECK(in.getFloat(kKeyValue, value)))
        return kInternalError;
    if (!HOLLOWAVE_CHECK_NAMED(fComponentHandler != nullptr, "fComponentHandler != nullptr"))
        return kInternalError;
    const ParamID rindex = ParamID(id);
    const uint32_t index = rindex - kFirstPluginParameter;
    float plain = float(value);
    if (!fParameters->isOutput(index)) {
        fPlugin->setParameterValue(index, plain);
        plain = fPlugin->getParameterValue(index);
    }
    fParameters->cache().setValue(rindex, plain);
    return fComponentHandler->performEdit(rindex, fParameters->toNormalized(rindex, plain));
}

} // namespace DISTRHO::vst3
