// What the processor and the edit controller both are: a host-facing object over one plug-in
// instance of its own, made by initialize and dropped by terminate, with the host application
// kept from initialize's context, the exported parameters' state, the program of the last
// state read, and a connection point whose peer the host wires up (maybe through a proxy; it
// is only ever told messages, never looked into).
//
// PluginSide<Faces...> implements initialize, terminate, connect and disconnect once; each side
// adds its own set-up (instancePrepared), its own message handling (notify) and its own
// listener for reading a saved state (readSavedState).
//
// Threads: every call here comes from the host's main thread.
#pragma once

#include "Vst3Abi.hpp"
#include "Vst3Object.hpp"
#include "Vst3Parameters.hpp"

#include "DiagnosticsLog.hpp"
#include "PluginInstance.hpp"

#include <memory>

namespace DISTRHO {

class StateReadListener;

namespace vst3 {

// The non-template half: the instance, its parameters and the host's objects.
class PluginSideState {
protected:
    // Creates the instance and its parameter state and keeps the host application; on failure
    // nothing is kept and the host gets the answer.
    tresult createInstance(FUnknown* context) noexcept;
    void dropInstance() noexcept;
    // The check every call on a side without its instance makes (and reports).
    bool checkInstance() const noexcept;
    // Reads a saved state into the instance through `listener`; the VST3 answer for the host.
    tresult readSavedState(IBStream* state, StateReadListener& listener) noexcept;

    std::unique_ptr<PluginInstance> fPlugin;
    std::unique_ptr<ParameterState> fParameters;
    HostReference<IHostApplication> fHostApplication;
    IConnectionPoint* fPeer = nullptr;
    uint32_t fCurrentProgram = 0;
};

template <class... Faces>
class PluginSide : public Object<Faces...>, protected PluginSideState {
public:
    tresult initialize(FUnknown* context) override
    {
        if (!HOLLOWAVE_CHECK(fPlugin == nullptr))
            return kNotInitialized;
        const tresult created = createInstance(context);
        if (created != kResultOk)
            return created;
        const tresult prepared = instancePrepared();
        if (prepared != kResultOk)
            dropInstance();
        return prepared;
    }

    tresult terminate() override
    {
        if (!checkInstance())
            return kNotInitialized;
        instanceDropping();
        dropInstance();
        return kResultOk;
    }

    tresult connect(IConnectionPoint* other) override
    {
        if (!HOLLOWAVE_CHECK(other != nullptr))
            return kInvalidArgument;
        fPeer = other;
        return kResultOk;
    }

    tresult disconnect(IConnectionPoint*) override
    {
        fPeer = nullptr;
        return kResultOk;
    }

protected:
    // Runs after the instance exists; anything but success drops it again.
    virtual tresult instancePrepared() noexcept { return kResultOk; }
    // Runs before terminate drops the instance: release what was taken from the host.
    virtual void instanceDropping() noexcept {}
};

} // namespace vst3
} // namespace DISTRHO
