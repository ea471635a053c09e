// Host-side objects shared by the test host, the benchmark and the fuzz target: the base of
// every host object, parameter change lists of fixed capacity as a real-time host keeps them
// (nothing allocated once they exist; a full list or queue refuses further entries), and the
// ProcessData wiring of one stereo main, stereo sidechain and stereo output block.
#pragma once

#include "Vst3Abi.hpp"

namespace vst3host {

using namespace DISTRHO::vst3;

// Host objects live as long as whoever made them; their reference counts are not used.
template <class Interface>
class HostObject : public Interface {
public:
    tresult queryInterface(const uint8_t* iid, void** obj) override
    {
        if (sameUid(iid, kIidFUnknown) || sameUid(iid, fIid)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

protected:
    explicit HostObject(const Uid& iid) : fIid(iid) {}

private:
    Uid fIid;
};

class FixedQueue final : public HostObject<IParamValueQueue> {
public:
    static constexpr int32_t kCapacity = 16;

    FixedQueue() : HostObject(kIidParamValueQueue) {}
    ParamID getParameterId() override { return fId; }
    int32_t getPointCount() override { return fCountOverride != 0 ? fCountOverride : fCount; }
    tresult getPoint(int32_t index, int32_t* sampleOffset, ParamValue* value) override
    {
        if (index < 0 || index >= fCount)
            return kInvalidArgument;
        *sampleOffset = fOffsets[index];
        *value = fValues[index];
        return kResultOk;
    }
    tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t* index) override
    {
        if (fCount == kCapacity)
            return kResultFalse;
        fOffsets[fCount] = sampleOffset;
        fValues[fCount] = value;
        *index = fCount++;
        return kResultOk;
    }

    ParamID fId = 0;
    int32_t fCount = 0;
    // A host may claim more points than it has (the fuzz target tries that).
    int32_t fCountOverride = 0;
    int32_t fOffsets[kCapacity] = {};
    double fValues[kCapacity] = {};
};

class FixedChanges final : public HostObject<IParameterChanges> {
public:
    static constexpr int32_t kCapacity = 32;

    FixedChanges() : HostObject(kIidParameterChanges) {}
    int32_t getParameterCount() override { return fCountOverride != 0 ? fCountOverride : fCount; }
    IParamValueQueue* getParameterData(int32_t index) override
    {
        return index >= 0 && index < fCount ? &fQueues[index] : nullptr;
    }
    IParamValueQueue* addParameterData(const ParamID* id, int32_t* index) override
    {
        for (int32_t i = 0; i < fCount; ++i) {
            if (fQueues[i].fId == *id) {
                *index = i;
                return &fQueues[i];
            }
        }
        if (fCount == kCapacity)
            return nullptr;
        FixedQueue& queue = fQueues[fCount];
        queue.fId = *id;
        queue.fCount = 0;
        queue.fCountOverride = 0;
        *index = fCount;
        return &fQueues[fCount++];
    }
    void clear() noexcept
    {
        fCount = 0;
        fCountOverride = 0;
    }

    int32_t fCount = 0;
    int32_t fCountOverride = 0;
    FixedQueue fQueues[kCapacity];
};

// A 32-bit block over host buffers: main in (pointers 0, 1), sidechain in (2, 3), output (4, 5).
inline void wireProcessData(ProcessData& data, AudioBusBuffers (&inputs)[2], AudioBusBuffers (&outputs)[1],
                            float** pointers, int32_t frames, IParameterChanges* in, IParameterChanges* out)
{
    inputs[0] = AudioBusBuffers{2, 0, {&pointers[0]}};
    inputs[1] = AudioBusBuffers{2, 0, {&pointers[2]}};
    outputs[0] = AudioBusBuffers{2, 0, {&pointers[4]}};
    data = ProcessData{};
    data.processMode = kRealtimeMode;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = 2;
    data.numOutputs = 1;
    data.inputs = inputs;
    data.outputs = outputs;
    data.inputParameterChanges = in;
    data.outputParameterChanges = out;
}

} // namespace vst3host
