/*
 * Drives one plug-in instance for the host: process applies the host's parameter changes, connects
 * its buffers, runs the frame and reports values back. initialize builds the buses and the frame,
 * and setupProcessing prepares the frame for a block size, so it belongs before the first process.
 * The audio thread and the main thread meet in the parameter cache with its report marks, in the
 * fReportsPending flag that publishes those marks, and in fAudioDiagnostics, where the audio side
 * only notes failures and later main-thread calls flush them.
 */
#include "Vst3Processor.hpp"

#include "Vst3Module.hpp"
#include "Vst3Streams.hpp"
#include "Vst3Strings.hpp"

#include "PluginInstance.hpp"
#include "SavedState.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace DISTRHO::vst3 {

Processor::Processor() = default;

Processor::~Processor()
{
    // Last chance for notes the audio thread made after the latest main-thread call.
    fAudioDiagnostics.flush();
}


FUnknown* Processor::findInterface(const uint8_t* iid) noexcept
{
    // Several faces carry an FUnknown base, so one of them has to answer for it. Each cast picks
    // the base whose function table the host will call, and FUnknown always comes from IComponent,
    // which gives the object a single identity.
    if (sameUid(iid, kIidFUnknown) || sameUid(iid, kIidPluginBase) || sameUid(iid, kIidComponent))
        return static_cast<IComponent*>(this);
    if (sameUid(iid, kIidAudioProcessor))
        return static_cast<IAudioProcessor*>(this);
    if (sameUid(iid, kIidProcessContextRequirements))
        return static_cast<IProcessContextRequirements*>(this);
    if (sameUid(iid, kIidConnectionPoint))
        return static_cast<IConnectionPoint*>(this);
    return nullptr;
}

void Processor::instanceDropping() noexcept
{
    fAudioDiagnostics.flush();
    // The frame was built on *fPlugin, so it goes before terminate drops the instance.
    fFrame.reset();
}

// Hides the base check to flush the audio thread's notes first. It is for main-thread calls;
// process and setProcessing test fPlugin themselves.
bool Processor::checkInstance() noexcept
{
    fAudioDiagnostics.flush();
    return PluginSideState::checkInstance();
}

// ---------------------------------------------------------------------------------------------
// Life cycle

// The buses, the ports they switch and the process frame for the block size known so far.
tresult Processor::instancePrepared() noexcept
{
    try {
        fBuses = BusLayout::fromDescription(fPlugin->description());
        fFrame = std::make_unique<ProcessFrame>(*fPlugin, fAudioDiagnostics);
    } catch (...) {
        return kOutOfMemory;
    }
    // Main buses start switched on and sidechain buses off, matching the kDefaultActive flag
    // getBusInfo gives. Two main ports and one sidechain port set entries 0 and 1 to true and
    // entry 2 to false.
    for (const Bus& bus : fBuses.inputs)
        for (uint32_t c = 0; c < bus.channelCount; ++c)
            fInputEnabled[bus.firstPort + c] = bus.busType == kMain;
    for (const Bus& bus : fBuses.outputs)
        for (uint32_t c = 0; c < bus.channelCount; ++c)
            fOutputEnabled[bus.firstPort + c] = bus.busType == kMain;
    return kResultOk;
}

tresult Processor::getControllerClassId(uint8_t* classId)
{
    if (classId == nullptr)
        return kInvalidArgument;
    // The identifier is complete only once enterModule has written word 2 into it.
    std::memcpy(classId, moduleState().controllerClassId.bytes, 16);
    return kResultOk;
}

tresult Processor::setIoMode(int32_t)
{
    return kNotImplemented;
}

tresult Processor::getRoutingInfo(RoutingInfo*, RoutingInfo*)
{
    return kNotImplemented;
}

// ---------------------------------------------------------------------------------------------
// Buses

bool Processor::checkBus(int32_t type, int32_t dir, int32_t index, int line) const noexcept
{
    if (type != kAudio && type != kEvent) {
        DiagnosticsLog::failedCheck("mediaType == V3_AUDIO || mediaType == V3_EVENT");
        return false;
    }
    if (dir != kInput && dir != kOutput) {
        DiagnosticsLog::failedCheck("busDirection == V3_INPUT || busDirection == V3_OUTPUT");
        return false;
    }
    if (index < 0) {
        DiagnosticsLog::failedCheck("busIndex >= 0");
        return false;
    }
    // No event buses exist, so any index is wrong for them. The line number is the caller's own,
    // which tells the callers apart in the log.
    if (type == kEvent || uint32_t(index) >= fBuses.direction(dir).size()) {
        DiagnosticsLog::line("invalid bus, line %d", line);
        return false;
    }
    return true;
}

int32_t Processor::getBusCount(int32_t type, int32_t dir)
{
    if (!checkInstance())
        return 0;
    // Event buses count as 0 here without a report, unlike in checkBus.
    if (type != kAudio || (dir != kInput && dir != kOutput))
        return 0;
    return int32_t(fBuses.direction(dir).size());
}

tresult Processor::getBusInfo(int32_t type, int32_t dir, int32_t index, BusInfo* info)
{
    if (!checkInstance())
        return kNotInitialized;
    if (info == nullptr || !checkBus(type, dir, index, __LINE__))
        return kInvalidArgument;
    const Bus& bus = fBuses.direction(dir)[size_t(index)];
    *info = BusInfo{};
    info->mediaType = kAudio;
    info->direction = dir;
    info->channelCount = int32_t(bus.channelCount);
    copyUtf16(info->name, 128, bus.name.c_str());
    info->busType = bus.busType;
    info->flags = bus.busType == kMain ? kDefaultActive : 0;
    return kResultOk;
}

tresult Processor::activateBus(int32_t type, int32_t dir, int32_t index, TBool state)
{
    if (!checkInstance())
        return kNotInitialized;
    // Event buses are accepted and ignored: the plug-in has none to switch.
    if (type == kEvent && (dir == kInput || dir == kOutput) && index >= 0)
        return kResultOk;
    if (!checkBus(type, dir, index, __LINE__))
        return kInvalidArgument;
    const Bus& bus = fBuses.direction(dir)[size_t(index)];
    bool* enabled = dir == kInput ? fInputEnabled : fOutputEnabled;
    // All ports of a bus switch together; connectBuses relies on that and reads only the first
    // one's flag.
    for (uint32_t c = 0; c < bus.channelCount; ++c)
        enabled[bus.firstPort + c] = state != 0;
    return kResultOk;
}

static SpeakerArrangement arrangementOf(const Bus& bus) noexcept
{
    // Any width but one or two channels has no arrangement here and answers 0, so a proposal for
    // such a bus matches only with 0.
    return bus.channelCount == 2 ? kSpeakerStereo : bus.channelCount == 1 ? kSpeakerMono : 0;
}

// Each proposed bus must carry its own arrangement; the ports of a matching bus take the host's
// buffers, those of buses the proposal leaves out are switched off.
tresult Processor::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                      SpeakerArrangement* outputs, int32_t numOuts)
{
    if (!checkInstance())
        return kNotInitialized;
    if (!HOLLOWAVE_CHECK(numIns >= 0 && numOuts >= 0))
        return kInvalidArgument;
    if (!HOLLOWAVE_CHECK((numIns == 0 || inputs != nullptr) && (numOuts == 0 || outputs != nullptr)))
        return kInvalidArgument;
    auto adopt = [](const std::vector<Bus>& buses, const SpeakerArrangement* proposal, int32_t count,
                    bool* enabled) {
        // A proposal with more buses than exist fails, but the loop still applies the part that
        // fits.
        bool ok = uint32_t(count) <= buses.size();
        for (size_t b = 0; b < buses.size(); ++b) {
            const Bus& bus = buses[b];
            const bool covered = b < size_t(count);
            // A mismatch leaves this bus's ports as they were; the loop goes on to the others.
            if (covered && proposal[b] != arrangementOf(bus)) {
                ok = false;
                continue;
            }
            // With a main and an auxiliary bus and a count of 1, the main ports go on and the
            // auxiliary ones off.
            for (uint32_t c = 0; c < bus.channelCount; ++c)
                enabled[bus.firstPort + c] = covered;
        }
        return ok;
    };
    if (!adopt(fBuses.inputs, inputs, numIns, fInputEnabled))
        return kInternalError;
    if (!adopt(fBuses.outputs, outputs, numOuts, fOutputEnabled))
        return kInternalError;
    return kResultOk;
}

tresult Processor::getBusArrangement(int32_t dir, int32_t index, SpeakerArrangement* arr)
{
    if (!checkInstance())
        return kNotInitialized;
    if (arr == nullptr || !checkBus(kAudio, dir, index, __LINE__))
        return kInvalidArgument;
    *arr = arrangementOf(fBuses.direction(dir)[size_t(index)]);
    return kResultOk;
}

tresult Processor::canProcessSampleSize(int32_t symbolicSampleSize)
{
    fAudioDiagnostics.flush();
    // Only 32-bit samples are processed. The known 64-bit format and an unknown one get different
    // answers.
    if (symbolicSampleSize == kSample32)
        return kResultOk;
    if (symbolicSampleSize == kSample64)
        return kNotImplemented;
    return kInvalidArgument;
}

uint32_t Processor::getLatencySamples()
{
    fAudioDiagnostics.flush();
    return 0;
}

uint32_t Processor::getTailSamples()
{
    fAudioDiagnostics.flush();
    return 0;
}

uint32_t Processor::getProcessContextRequirements()
{
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Setup and activation

tresult Processor::setupProcessing(ProcessSetup* setup)
{
    if (!checkInstance())
        return kNotInitialized;
    if (!HOLLOWAVE_CHECK(setup != nullptr && setup->symbolicSampleSize == kSample32))
        return kInvalidArgument;
    // A block size the frame's buffers cannot be made for is refused rather than taken as huge.
    if (!HOLLOWAVE_CHECK(setup->maxSamplesPerBlock > 0))
        return kInvalidArgument;
    const uint32_t bufferSize = uint32_t(setup->maxSamplesPerBlock);
    const double sampleRate = setup->sampleRate;
    // Rate and block size change only while the plug-in is inactive; its former state is put back
    // below.
    const bool wasActive = fPlugin->isActive();
    if (wasActive)
        fPlugin->deactivate();
    // At usual rates this lets any change through: doubles near 44100 lie about 7e-12 apart, far
    // more than DBL_EPSILON.
    if (!(std::fabs(fPlugin->getSampleRate() - sampleRate) < DBL_EPSILON))
        fPlugin->setSampleRate(sampleRate);
    // Only reports: a block size of 1 is still accepted.
    HOLLOWAVE_CHECK(bufferSize >= 2);
    fPlugin->setBufferSize(bufferSize);
    ParameterCache& cache = fParameters->cache();
    cache.setValue(kParameterBufferSize, float(bufferSize));
    cache.setValueChanged(kParameterSampleRate, float(sampleRate));
    cache.markForReport(kParameterBufferSize);
    cache.markForReport(kParameterSampleRate);
    // Stored after the values and marks with release order, so when reportToHost sees the flag it
    // sees them as well.
    fReportsPending.store(true, std::memory_order_release);
    if (wasActive)
        fPlugin->activate();
    if (!fFrame->prepare(bufferSize))
        return kOutOfMemory;
    // Reached only when the frame could be prepared. vst3::createInstance reads these two, so
    // instances made later start at the host's real block size and rate.
    moduleState().nextBufferSize.store(bufferSize);
    moduleState().nextSampleRate.store(sampleRate);
    return kResultOk;
}

// Shared by setActive and setProcessing, so stopping processing deactivates the plug-in too, and
// either call can activate it again.
void Processor::setActiveState(bool active) noexcept
{
    if (active)
        fPlugin->activate();
    else
        fPlugin->deactivate();
}

tresult Processor::setActive(TBool state)
{
    if (!checkInstance())
        return kNotInitialized;
    setActiveState(state != 0);
    return kResultOk;
}

tresult Processor::setProcessing(TBool state)
{
    // Hosts may call this from the audio thread, so the failure is noted rather than logged at
    // once, and checkInstance, which flushes, is not used.
    if (fPlugin == nullptr) {
        fAudioDiagnostics.noteFailedCheck("fPlugin != nullptr");
        return kNotInitialized;
    }
    setActiveState(state != 0);
    return kResultOk;
}

// ---------------------------------------------------------------------------------------------
// Processing (audio thread)

tresult Processor::process(ProcessData* data)
{
    if (fPlugin == nullptr) {
        fAudioDiagnostics.noteFailedCheck("fPlugin != nullptr");
        return kNotInitialized;
    }
    if (data == nullptr) {
        fAudioDiagnostics.noteFailedCheck("data != nullptr");
        return kInvalidArgument;
    }
    if (data->symbolicSampleSize != kSample32) {
        fAudioDiagnostics.noteFailedCheck("data.symbolicSampleSize == V3_SAMPLE_32");
        return kInvalidArgument;
    }
    // Before the changes: an activation resets what they set.
    fFrame->activateIfNeeded();
    if (data->numSamples > 0) {
        applyParameterChanges(data->inputParameterChanges, false);
        connectBuses(*data);
        fFrame->run(uint32_t(data->numSamples));
        applyParameterChanges(data->inputParameterChanges, true);
    }
    reportToHost(data->outputParameterChanges);
    return kResultOk;
}

// Before the block only a point at offset 0 counts, after it only a last point elsewhere: the
// block runs with one set of values, and the host's final value is in place for the next one.
void Processor::applyParameterChanges(IParameterChanges* changes, bool afterBlock) noexcept
{
    if (changes == nullptr)
        return;
    const int32_t queueCount = changes->getParameterCount();
    for (int32_t q = 0; q < queueCount; ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr)
            continue;
        const ParamID id = queue->getParameterId();
        // The module's own three parameters cannot be written by the host through here.
        if (id < kFirstPluginParameter)
            continue;
        if (id >= fParameters->count()) {
            fAudioDiagnostics.noteFailedCheck("rindex < fVst3ParameterCount");
            return;
        }
        const int32_t pointCount = queue->getPointCount();
        if (pointCount <= 0)
            continue;
        int32_t offset = 0;
        double value = 0.0;
        if (queue->getPoint(afterBlock ? pointCount - 1 : 0, &offset, &value) != kResultOk)
            continue;
        // With points at 0 and 100, the first pass takes the one at 0 and the second the one at
        // 100. A single point at 0 is skipped by the second pass and a single point at 64 by the
        // first, so each is applied once.
        if ((offset == 0) == afterBlock)
            continue;
        const uint32_t index = id - kFirstPluginParameter;
        float plain = 0.0f;
        // An unchanged value stops at applyNormalized and does not reach the plug-in. For an
        // output the cache takes the value but the plug-in is not written.
        if (fParameters->applyNormalized(index, value, plain) && !fParameters->isOutput(index))
            fPlugin->setParameterValue(index, plain);
    }
}

// Host buffers go to the frame as they are (in place is fine); a bus that is switched off or
// missing, and a channel the host leaves out, has none.
void Processor::connectBuses(const ProcessData& data) noexcept
{
    // The host may pass other buffers in each block, so none from the last one may stay connected.
    fFrame->disconnectAll();
    auto connect = [](const std::vector<Bus>& buses, const AudioBusBuffers* buffers, int32_t bufferCount,
                      const bool* enabled, auto connectBus) {
        for (size_t b = 0; b < buses.size(); ++b) {
            const Bus& bus = buses[b];
            const AudioBusBuffers* hostBus =
                buffers != nullptr && int32_t(b) < bufferCount && enabled[bus.firstPort] ? &buffers[b] : nullptr;
            // A negative channel count becomes 0 before the cast; -1 would turn into 4294967295
            // channels.
            if (hostBus != nullptr)
                connectBus(bus, hostBus->channelBuffers32, uint32_t(std::max(hostBus->numChannels, 0)));
        }
    };
    connect(fBuses.inputs, data.inputs, data.numInputs, fInputEnabled,
            [this](const Bus& bus, float* const* channels, uint32_t count) {
                fFrame->connectInputs(bus.firstPort, bus.channelCount, channels, count);
            });
    connect(fBuses.outputs, data.outputs, data.numOutputs, fOutputEnabled,
            [this](const Bus& bus, float* const* channels, uint32_t count) {
                fFrame->connectOutputs(bus.firstPort, bus.channelCount, channels, count);
            });
}

// Everything goes out at offset 0 as a normalised value: the setup values when marked, the
// meters the frame finds changed, and parameters a state read marked.
void Processor::reportToHost(IParameterChanges* changes) noexcept
{
    // Leaves before the flag is taken, so pending reports wait for a block with an output list.
    if (changes == nullptr)
        return;
    auto send = [changes](ParamID id, double normalized) {
        int32_t queueIndex = 0;
        IParamValueQueue* queue = changes->addParameterData(&id, &queueIndex);
        int32_t pointIndex = 0;
        if (queue != nullptr)
            queue->addPoint(0, normalized, &pointIndex);
    };
    ParameterState& parameters = *fParameters;
    ParameterCache& cache = parameters.cache();
    // The relaxed load spares blocks with nothing pending the costlier exchange, whose acquire
    // pairs with the release stores in setupProcessing and readCompleted. The flag is cleared
    // before the marks are read, so marks set during the scan raise it again for the next block.
    const bool marks = fReportsPending.load(std::memory_order_relaxed) &&
                       fReportsPending.exchange(false, std::memory_order_acquire);
    if (marks)
        for (ParamID id : {kParameterBufferSize, kParameterSampleRate})
            if (cache.takeReportMark(id))
                send(id, parameters.toNormalized(id, cache.value(id)));
    fFrame->publishChangedMeters(cache, kFirstPluginParameter, [&parameters, &send](uint32_t index, float value) {
        const ParamID id = kFirstPluginParameter + index;
        send(id, parameters.toNormalized(id, value));
    });
    // Keeps the scan over all parameters to blocks that follow a setup or a state read.
    if (!marks)
        return;
    for (uint32_t index = 0; index < parameters.pluginParameterCount(); ++index) {
        const ParamID id = kFirstPluginParameter + index;
        // The value comes from the plug-in, not the cache. Outputs are left to the meter pass
        // above.
        if (!parameters.isOutput(index) && cache.takeReportMark(id))
            send(id, parameters.toNormalized(id, fPlugin->getParameterValue(index)));
    }
}

// ---------------------------------------------------------------------------------------------
// State

tresult Processor::getState(IBStream* state)
{
    if (!checkInstance())
        return kNotInitialized;
    if (!HOLLOWAVE_CHECK(state != nullptr))
        return kInvalidArgument;
    try {
        HostStreamWriter writer(state);
        return writeState(*fPlugin, fCurrentProgram, writer) ? kResultOk : writer.failure();
    } catch (...) {
        return kOutOfMemory;
    }
}

namespace {

// Restored values go into the cache; the next process call tells the host about every
// parameter the stream set, so the host and the controller learn them.
class ProcessorStateListener final : public StateReadListener {
public:
    // Borrows the cache, program and flag, so it must not outlive the setState call it is made in.
    ProcessorStateListener(ParameterCache* cache, uint32_t& program, std::atomic<bool>& pending)
        : fCache(cache), fProgram(program), fPending(pending)
    {
    }
    void programRead(uint32_t program) override { fProgram = program; }
    void parameterRead(uint32_t index, float value) override { fCache->setValue(kFirstPluginParameter + index, value); }
    void readCompleted(const std::vector<bool>& setByStream) override
    {
        for (uint32_t index = 0; index < setByStream.size(); ++index)
            if (setByStream[index])
                fCache->markForReport(kFirstPluginParameter + index);
        // Raised after the last mark, so the audio thread cannot take the flag and miss marks from
        // this read.
        fPending.store(true, std::memory_order_release);
    }

private:
    // Null only without an instance, when no value is ever read.
    ParameterCache* fCache;
    uint32_t& fProgram;
    std::atomic<bool>& fPending;
};

} // namespace

tresult Processor::setState(IBStream* state)
{
    // readSavedState uses the base class's check, which does not flush, so it is done here.
    fAudioDiagnostics.flush();
    ProcessorStateListener listener(fParameters != nullptr ? &fParameters->cache() : nullptr,
                                    fCurrentProgram, fReportsPending);
    return readSavedState(state, listener);
}

// ---------------------------------------------------------------------------------------------
// Connection point

tresult Processor::notify(IMessage* message)
{
    if (!HOLLOWAVE_CHECK(message != nullptr))
        return kInvalidArgument;
    const char* id = message->getMessageID();
    // No message is understood here. A null identifier is printed as an empty text, since %s needs
    // a string.
    DiagnosticsLog::line("comp2ctrl_notify received unknown msg '%s'", id != nullptr ? id : "");
    return kNotImplemented;
}

} // namespace DISTRHO::vst3
