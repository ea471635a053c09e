/*
 * Carries traffic both ways between the open editor session and the controller: editor callbacks
 * go out as messages through the owner's connection, and incoming messages become calls on the
 * editor. fSession must be open before the other methods run, since they use it unchecked. Values
 * are pulled, not pushed: a tick sends "idle" only after a "ready" has set fReadyForPluginData,
 * and the controller's values and next "ready" come back through controllerMessage while that send
 * is still running.
 */
#include "Vst3EditorWrapper.hpp"

#include "Vst3Messages.hpp"
#include "Vst3Parameters.hpp"

#include "DiagnosticsLog.hpp"
#include "PluginInfo.hpp"

#include <cfloat>
#include <cmath>

namespace DISTRHO::vst3 {

std::unique_ptr<EditorWrapper> EditorWrapper::create(EditorWrapperOwner& owner, const EditorWrapperSetup& setup)
{
    // The session is handed pointers to the wrapper as host and client, so the wrapper has to
    // exist before the session opens.
    std::unique_ptr<EditorWrapper> wrapper(new EditorWrapper(owner));
    EditorSessionSetup session;
    session.parent = setup.parent;
    session.windowName = DISTRHO_PLUGIN_NAME;
    session.host = wrapper.get();
    session.client = wrapper.get();
    session.scaleFactor = setup.scaleFactor;
    session.sampleRate = setup.sampleRate;
    wrapper->fSession = EditorSession::open(session);
    if (wrapper->fSession == nullptr) {
        DiagnosticsLog::line("the editor's window could not be made in the host's window 0x%llx",
                             static_cast<unsigned long long>(setup.parent));
        return nullptr;
    }
    return wrapper;
}

EditorWrapper::~EditorWrapper()
{
    // Ticks stop first so that none can reach the session while it closes.
    fTicks.stop();
    if (fOwner.connection() != nullptr)
        send(kMessageClose);
    // Closed by hand while the rest of the wrapper is still alive, because the session points back
    // to it.
    fSession.reset();
}

void EditorWrapper::start(IPlugFrame* frame) noexcept
{
    if (!EditorSession::kOwnsTimer)
        fTicks.start(frame, *this, fSession->eventFd());
    fSession->show();
}

void EditorWrapper::frameChanged(IPlugFrame* frame) noexcept
{
    if (EditorSession::kOwnsTimer)
        return;
    fTicks.stop();
    // Without a frame the ticks stay stopped until a later call brings one.
    if (frame != nullptr)
        fTicks.start(frame, *this, fSession->eventFd());
}

void EditorWrapper::send(const char* id) noexcept
{
    OutgoingMessage(fOwner.hostApplication(), id, kTargetController).send(fOwner.connection());
}

void EditorWrapper::sendInit() noexcept
{
    send(kMessageInit);
}

// ---------------------------------------------------------------------------------------------
// From the editor

void EditorWrapper::editParameter(uint32_t index, bool started)
{
    OutgoingMessage(fOwner.hostApplication(), kMessageParameterEdit, kTargetController)
        .setInt(kKeyParameter, int64_t(index) + kFirstPluginParameter)
        .setInt(kKeyStarted, started ? 1 : 0)
        .send(fOwner.connection());
}

void EditorWrapper::setParameterValue(uint32_t index, float value)
{
    OutgoingMessage(fOwner.hostApplication(), kMessageParameterSet, kTargetController)
        .setInt(kKeyParameter, int64_t(index) + kFirstPluginParameter)
        .setFloat(kKeyValue, value)
        .send(fOwner.connection());
}

void EditorWrapper::sizeRequested(uint width, uint height)
{
    // A size with a zero side is dropped here and never reaches the view.
    if (!HOLLOWAVE_CHECK(width != 0 && height != 0))
        return;
    fOwner.editorRequestsSize({width, height});
}

// ---------------------------------------------------------------------------------------------
// The idle cycle

// The session calls this on every tick, after the editor's idle work. Only ticks of the timer
// exchange values (on Windows every tick is the timer's).
void EditorWrapper::feedChangedValues(UIInstance&)
{
    if (!EditorSession::kOwnsTimer && !fInTick)
        return;
    if (!fReadyForPluginData)
        return;
    // Cleared before sending, because the answering "ready" sets it again inside send(). Clearing
    // it afterwards would wipe that answer out and no further "idle" would follow.
    fReadyForPluginData = false;
    send(kMessageIdle);
}

void EditorWrapper::timerTick() noexcept
{
    // Tells feedChangedValues, which runs inside tick(), that this is a timer tick and not window
    // events being handled.
    fInTick = true;
    fSession->tick();
    fInTick = false;
}

// Linux hears of it on a tick of the frame's run loop, Windows on the window's own timer.
void EditorWrapper::windowWentAway()
{
    DiagnosticsLog::line("the editor's window went away with the host's window; the editor waits to be closed");
}

void EditorWrapper::connectionReadable() noexcept
{
    fSession->handleEvents();
}

// ---------------------------------------------------------------------------------------------
// From the controller

tresult EditorWrapper::controllerMessage(IMessage* message) noexcept
{
    const IncomingMessage in(message);
    if (in.is(kMessageReady)) {
        // A "ready" is accepted only once the previous one has been used up by an "idle"; a second
        // in a row is refused.
        if (!HOLLOWAVE_CHECK_NAMED(!fReadyForPluginData, "! fReadyForPluginData"))
            return kInternalError;
        fReadyForPluginData = true;
        return kResultOk;
    }
    if (in.is(kMessageParameterSet)) {
        int64_t id = 0;
        double value = 0.0;
        // A negative identifier is refused here, before the casts to unsigned below.
        if (!HOLLOWAVE_CHECK(in.getInt(kKeyParameter, id) && in.getFloat(kKeyValue, value) && id >= 0))
            return kInternalError;
        UIInstance& editor = fSession->editor();
        if (id >= kFirstPluginParameter) {
            editor.parameterChanged(uint32_t(id - kFirstPluginParameter), float(value));
        } else if (id == kParameterProgram) {
            if (!HOLLOWAVE_CHECK(value >= 0.0))
                return kInvalidArgument;
            // The program travels as a floating-point value, so it is rounded to the nearest whole
            // number: 2.0 loads program 2.
            editor.programLoaded(uint32_t(std::lround(value)));
        } else if (id == kParameterSampleRate) {
            // A repeat of the current rate is skipped: 44100 against 44100 differs by 0, while
            // 48000 differs by 3900 and is applied. A negative rate is ignored, yet still answered
            // with kResultOk.
            if (value >= 0.0 && std::fabs(value - editor.ui().getSampleRate()) >= DBL_EPSILON)
                editor.setSampleRate(value);
        }
        return kResultOk;
    }
    DiagnosticsLog::line("UIVst3 received unknown msg '%s'", in.id);
    return kNotImplemented;
}

} // namespace DISTRHO::vst3
