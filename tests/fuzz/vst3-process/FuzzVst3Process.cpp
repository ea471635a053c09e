// The processor's process path under a hostile host: setup values, bus switching, block sizes
// beyond the setup (and negative ones), missing and null buffers, odd bus and channel counts,
// parameter queues with any identifier, offset and value (NaN and infinities included), and
// samples of any bit pattern. Nothing may crash or touch memory it does not own, and every
// output sample the host supplied must come back finite.
#include "FuzzInput.hpp"
#include "Vst3HostObjects.hpp"
#include "Vst3LinkedProcessor.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace DISTRHO::vst3;
using vst3host::FixedChanges;
using vst3host::LinkedProcessor;

using Input = hollowave::fuzz::FuzzInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    LinkedProcessor plugin;

    // The maximum block size runs from -1 to 4095 and the sample rate from 8000 to 270140. The
    // braces fix the order in which the two values are read from the input.
    ProcessSetup setup{kRealtimeMode, kSample32, int32_t(in.value<uint16_t>() % 4097) - 1,
                       8000.0 + double(in.value<uint16_t>()) * 4.0};
    plugin.processor->setupProcessing(&setup);
    // Bit 0 switches the second input bus and bit 1 the output bus. The byte is kept because the
    // output check below depends on bit 1.
    const uint8_t buses = in.byte();
    plugin.component->activateBus(kAudio, kInput, 1, buses & 1);
    plugin.component->activateBus(kAudio, kOutput, 0, (buses >> 1) & 1);
    plugin.component->setActive(1);

    FixedChanges inChanges, outChanges;
    for (int call = 0; call < 8 && !in.empty(); ++call) {
        // Between -5999 and 5999, so a block can exceed the largest setup. A negative count is
        // passed on as it is, with empty buffers: -7000 becomes -1000 frames and a length of 0.
        const int32_t frames = int32_t(in.value<int16_t>()) % 6000;
        const size_t length = frames > 0 ? size_t(frames) : 0;
        std::vector<float> channels[6];
        float* pointers[6];
        const uint8_t nulls = in.byte();
        for (int c = 0; c < 6; ++c) {
            channels[c].resize(length);
            // One sample in 37 comes from the input and the rest stay zero, which saves input
            // bytes: 1000 frames use 28 values. The output channels, 4 and 5, are filled too, so
            // bad samples left in them by the processor fail the check.
            for (size_t i = 0; i < length; i += 37)
                channels[c][i] = in.value<float>();
            pointers[c] = (nulls >> c) & 1 ? nullptr : channels[c].data();
        }
        const uint8_t shape = in.byte();

        inChanges.clear();
        const int32_t queues = in.byte() % 6;
        for (int32_t q = 0; q < queues; ++q) {
            int32_t index = 0;
            const ParamID id = in.byte() % 40;
            auto* queue = static_cast<vst3host::FixedQueue*>(inChanges.addParameterData(&id, &index));
            const int32_t points = in.byte() % 4;
            // Offsets may be negative or far beyond the block, and values are any double.
            for (int32_t p = 0; p < points; ++p)
                queue->addPoint(int32_t(in.value<int16_t>()), in.value<double>(), &index);
            queue->fCountOverride = (in.byte() & 7) == 0 ? 5 : 0;
        }
        inChanges.fCountOverride = (shape & 0x80) != 0 ? -3 : 0;
        outChanges.clear();

        ProcessData process;
        AudioBusBuffers inputs[2], outputs[1];
        vst3host::wireProcessData(process, inputs, outputs, pointers, frames, &inChanges, &outChanges);
        // Changed after the wiring so that it cannot overwrite them. The second input bus claims
        // -1 to 2 channels and the output 0 to 3, more than its two buffers: a shape of 0x0C gives
        // 3.
        inputs[1].numChannels = int32_t(shape & 3) - 1;
        outputs[0].numChannels = int32_t((shape >> 2) & 3);
        process.symbolicSampleSize = (shape & 0x40) != 0 ? kSample64 : kSample32;
        process.numInputs = (shape & 0x20) != 0 ? 1 : 2;
        process.numOutputs = (shape & 0x10) != 0 ? 0 : 1;
        if ((nulls & 0x40) != 0)
            process.inputs = nullptr;
        if ((nulls & 0x80) != 0)
            process.outputs = nullptr;
        if ((shape & 0x08) != 0)
            process.outputParameterChanges = nullptr;
        // Finite samples are demanded just where float output was really asked for: an output
        // array, at least one bus, 32-bit samples and an active output bus.
        const bool outputsSupplied = process.outputs != nullptr && process.numOutputs > 0 &&
                                     process.symbolicSampleSize == kSample32 && (buses & 2) != 0;
        plugin.processor->process(&process);

        // Channels 4 and 5 are output channels 0 and 1. Null ones, and those at or above the
        // claimed count, are skipped.
        for (int c = 4; c < 6 && outputsSupplied; ++c)
            if (pointers[c] != nullptr && c - 4 < outputs[0].numChannels)
                for (size_t i = 0; i < length; ++i)
                    if (!std::isfinite(channels[c][i]))
                        std::abort();
    }
    plugin.component->setActive(0);
    return 0;
}
