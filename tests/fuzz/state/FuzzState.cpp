// Feeds arbitrary bytes through the saved-state reader, delivered in pieces of varying sizes,
// and checks that the plug-in is left sound: every input value finite, in range and whole for
// the switches, the listener told exactly what the plug-in holds, and the state written
// afterwards read back to the same values.
//
// Input layout: the first byte seeds the piece sizes, the rest is the stream.
#include "MorvaneParameters.hpp"
#include "SavedState.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace DISTRHO;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Delivers the stream in pieces of 1 byte up to what the reader asks for.
class PieceReader : public MemoryByteReader {
public:
    PieceReader(const uint8_t* data, size_t size, uint8_t seed) : MemoryByteReader(data, size), fState(seed * 2654435761u + 1) {}

    int64_t read(void* buffer, uint32_t size) override
    {
        fState ^= fState << 13;
        fState ^= fState >> 17;
        fState ^= fState << 5;
        return MemoryByteReader::read(buffer, std::min(size, 1 + fState % 600));
    }

private:
    uint32_t fState;
};

struct CheckingListener : StateReadListener {
    explicit CheckingListener(const PluginInstance& instance) : fInstance(instance) {}
    void parameterRead(uint32_t index, float value) override
    {
        require(index < kInputParameterCount);
        require(value == fInstance.getParameterValue(index));
    }
    void programRead(uint32_t program) override { require(program <= uint32_t(INT32_MAX)); }
    void readCompleted(const std::vector<bool>& setByStream) override
    {
        require(setByStream.size() == kParameterCount);
        completed = true;
    }
    const PluginInstance& fInstance;
    bool completed = false;
};

void requireSoundValues(const PluginInstance& instance)
{
    for (uint32_t i = 0; i < kInputParameterCount; ++i) {
        const float value = instance.getParameterValue(i);
        const ParameterInfo& info = kParameterTable[i];
        require(std::isfinite(value));
        require(value >= info.minimum && value <= info.maximum);
        if (isSwitchParameter(i))
            require(value == std::round(value));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    PluginInstance instance;
    CheckingListener listener(instance);
    PieceReader reader(data + 1, size - 1, data[0]);
    const StateReadResult result = readState(instance, reader, listener);
    require(listener.completed == (result == StateReadResult::kCompleted));
    requireSoundValues(instance);

    // Whatever was read, the state written now reads back whole and to the same values.
    const std::vector<uint8_t> saved = stateBytes(instance, 0);
    PluginInstance restored;
    CheckingListener restoredListener(restored);
    MemoryByteReader savedReader(saved.data(), saved.size());
    require(readState(restored, savedReader, restoredListener) == StateReadResult::kCompleted);
    for (uint32_t i = 0; i < kInputParameterCount; ++i)
        require(restored.getParameterValue(i) == instance.getParameterValue(i));
    return 0;
}
