// The audio processor: the VST3 component with its audio-processor, process-context and
// connection-point faces, over one plug-in instance of its own. Buses, arrangements, setup with
// the zero buffer, the process call with parameter changes at the block edges and the reports
// back to the host, and the component's saved state.
//
// Threads: process runs on the host's audio thread and allocates nothing; setProcessing may come
// there too; every other call comes from the host's main thread and never overlaps process for
// the calls the standard keeps apart (setup, activation, arrangements).
#pragma once

#include "Vst3Abi.hpp"
#include "Vst3Parameters.hpp"
#include "Vst3PluginSide.hpp"

#include "DiagnosticsLog.hpp"
#include "ProcessFrame.hpp"

#include <atomic>
#include <memory>
#include <vector>

namespace DISTRHO {

class PluginInstance;

namespace vst3 {

class Processor final
    : public PluginSide<IComponent, IAudioProcessor, IProcessContextRequirements, IConnectionPoint> {
public:
    Processor();
    ~Processor() override;

    // IComponent (initialize and terminate come with the plug-in side)
    tresult getControllerClassId(uint8_t* classId) override;
    tresult setIoMode(int32_t mode) override;
    int32_t getBusCount(int32_t type, int32_t dir) override;
    tresult getBusInfo(int32_t type, int32_t dir, int32_t index, BusInfo* bus) override;
    tresult getRoutingInfo(RoutingInfo* inInfo, RoutingInfo* outInfo) override;
    tresult activateBus(int32_t type, int32_t dir, int32_t index, TBool state) override;
    tresult setActive(TBool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    // IAudioProcessor
    tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                               SpeakerArrangement* outputs, int32_t numOuts) override;
    tresult getBusArrangement(int32_t dir, int32_t index, SpeakerArrangement* arr) override;
    tresult canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t getLatencySamples() override;
    tresult setupProcessing(ProcessSetup* setup) override;
    tresult setProcessing(TBool state) override;
    tresult process(ProcessData* data) override;
    uint32_t getTailSamples() override;

    // IProcessContextRequirements: no transport, tempo or time information is needed.
    uint32_t getProcessContextRequirements() override;

    // IConnectionPoint: the peer is kept (PluginSide); no message is understood.
    tresult notify(IMessage* message) override;

private:
    FUnknown* findInterface(const uint8_t* iid) noexcept override;
    tresult instancePrepared() noexcept override;
    void instanceDropping() noexcept override;
    // Main thread: writes what the audio thread counted, then checks for the plug-in instance.
    bool checkInstance() noexcept;
    bool checkBus(int32_t type, int32_t dir, int32_t index, int line) const noexcept;
    void setActiveState(bool active) noexcept;
    void applyParameterChanges(IParameterChanges* changes, bool afterBlock) noexcept;
    void connectBuses(const ProcessData& data) noexcept;
    void reportToHost(IParameterChanges* changes) noexcept;

    AudioThreadDiagnostics fAudioDiagnostics;
    BusLayout fBuses;
    // Ports that take the host's buffers; the frame reads the others as silence and lets them
    // write into its scratch buffer.
    bool fInputEnabled[kMaxPorts] = {};
    bool fOutputEnabled[kMaxPorts] = {};
    // Set after report marks are set (setup, a state read), so most blocks look at one flag
    // instead of every mark.
    std::atomic<bool> fReportsPending{false};
    // Made with the instance, dropped before it.
    std::unique_ptr<ProcessFrame> fFrame;
};

} // namespace vst3
} // namespace DISTRHO
