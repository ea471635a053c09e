/*
 * Creates, drops and restores the one plug-in instance behind a host-facing object. createInstance
 * sets fPlugin last, so a set fPlugin, which checkInstance tests, means that the parameter state
 * exists too.
 */
#include "Vst3PluginSide.hpp"

#include "Vst3Module.hpp"
#include "Vst3Streams.hpp"

#include "DiagnosticsLog.hpp"
#include "SavedState.hpp"

namespace DISTRHO::vst3 {

tresult PluginSideState::createInstance(FUnknown* context) noexcept
{
    fHostApplication.query(context, kIidHostApplication.bytes);
    std::unique_ptr<PluginInstance> plugin = vst3::createInstance();
    if (plugin == nullptr) {
        // The host application was taken before the instance was tried, so each failure gives it
        // back.
        fHostApplication.reset();
        return kOutOfMemory;
    }
    try {
        fParameters = std::make_unique<ParameterState>(*plugin);
    } catch (...) {
        fHostApplication.reset();
        return kOutOfMemory;
    }
    fCurrentProgram = 0;
    fPlugin = std::move(plugin);
    return kResultOk;
}

void PluginSideState::dropInstance() noexcept
{
    // The parameter state refers to the instance's description, so it goes first.
    fParameters.reset();
    fPlugin.reset();
    fHostApplication.reset();
}

bool PluginSideState::checkInstance() const noexcept
{
    return HOLLOWAVE_CHECK(fPlugin != nullptr);
}

tresult PluginSideState::readSavedState(IBStream* state, StateReadListener& listener) noexcept
{
    if (!checkInstance())
        return kNotInitialized;
    if (!HOLLOWAVE_CHECK(state != nullptr))
        return kInvalidArgument;
    try {
        HostStreamReader reader(state);
        const StateReadResult result = readState(*fPlugin, reader, listener);
        if (vst3StateReadSucceeded(result))
            return kResultOk;
        // Only a failed stream passes on the reader's own answer; any other unsuccessful result
        // becomes an internal error.
        return result == StateReadResult::kStreamFailed ? reader.failure() : kInternalError;
    } catch (...) {
        return kOutOfMemory;
    }
}

} // namespace DISTRHO::vst3
