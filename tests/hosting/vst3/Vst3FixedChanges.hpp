// Parameter change lists of fixed capacity, as a real-time host keeps them: nothing is
// allocated once they exist, and a full list or queue refuses further entries. Used where the
// host side must not allocate or fail (the benchmark, the fuzz target).
#pragma once

#include "Vst3Abi.hpp"

#include <cstring>

namespace vst3host {

using namespace DISTRHO::vst3;

class FixedQueue final : public IParamValueQueue {
public:
    static constexpr int32_t kCapacity = 16;

    tresult queryInterface(const uint8_t*, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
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

class FixedChanges final : public IParameterChanges {
public:
    static constexpr int32_t kCapacity = 32;

    tresult queryInterface(const uint8_t*, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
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
        fQueues[fCount] = FixedQueue{};
        fQueues[fCount].fId = *id;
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

} // namespace vst3host
