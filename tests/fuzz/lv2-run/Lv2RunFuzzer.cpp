// The LV2 module's instance against hostile hosts, through the same lv2_descriptor a host calls:
// any sample rate, ports connected, reconnected, aliased (in place, outputs on one buffer,
// control ports on audio buffers) or left unconnected, control values of any bit pattern,
// samples of any bit pattern, blocks of any length up to the buffers' size, runs before and
// between activations. Whatever the host did, the outputs of a run that had both of them come
// out finite, and so do the meters.
#include <fuzzer/FuzzedDataProvider.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

[[noreturn]] void fail(const char* what, uint32_t where, float value)
{
    std::fprintf(stderr, "fuzz_lv2_run: %s %u is %g\n", what, unsigned(where), double(value));
    __builtin_trap();
}

constexpr uint32_t kAudioPorts = 6;      // main L/R, sidechain L/R, out L/R
constexpr uint32_t kControlPorts = 23;   // 19 controls, then the 4 meters
constexpr uint32_t kPortCount = kAudioPorts + kControlPorts;
constexpr uint32_t kMaxFrames = 512;
constexpr uint32_t kAudioBuffers = 6;

enum Operation : uint8_t { kConnect, kControl, kSamples, kRun, kActivate, kDeactivate, kOperationCount };

struct Host {
    float audio[kAudioBuffers][kMaxFrames] = {};
    float controls[kControlPorts] = {};
    void* connected[kPortCount] = {};
};

float anyFloat(FuzzedDataProvider& data)
{
    const uint32_t bits = data.ConsumeIntegral<uint32_t>();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double anyRate(FuzzedDataProvider& data)
{
    switch (data.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: return 48000.0;
    case 1: return 44100.0;
    case 2: return 0.0;
    case 3: return -data.ConsumeFloatingPoint<double>();
    default: {
        const uint64_t bits = data.ConsumeIntegral<uint64_t>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
}

// An audio port gets an audio buffer or nothing; a control port anything with at least one float.
void* anyBuffer(FuzzedDataProvider& data, Host& host, uint32_t port)
{
    const uint32_t choice = data.ConsumeIntegralInRange<uint32_t>(0, kAudioBuffers + (port >= kAudioPorts ? 1 : 0));
    if (choice == 0)
        return nullptr;
    if (choice <= kAudioBuffers)
        return host.audio[choice - 1];
    return &host.controls[port - kAudioPorts];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const LV2_Descriptor* descriptor = lv2_descriptor(0);
    if (descriptor == nullptr || lv2_descriptor(1) != nullptr)
        __builtin_trap();
    const LV2_Feature* const features[] = {nullptr};
    Host host;
    LV2_Handle handle = descriptor->instantiate(descriptor, anyRate(data), "/nonexistent/", features);
    if (handle == nullptr)
        return 0;

    // A well-behaved start: every port on a buffer of its own, then whatever the input says.
    for (uint32_t port = 0; port < kPortCount; ++port) {
        host.connected[port] = port < kAudioPorts ? static_cast<void*>(host.audio[port]) : &host.controls[port - kAudioPorts];
        descriptor->connect_port(handle, port, host.connected[port]);
    }
    bool active = false;
    for (int steps = 0; steps < 64 && data.remaining_bytes() > 0; ++steps) {
        switch (Operation(data.ConsumeIntegralInRange<int>(0, kOperationCount - 1))) {
        case kConnect: {
            const uint32_t port = data.ConsumeIntegralInRange<uint32_t>(0, kPortCount + 2);
            void* buffer = port < kPortCount ? anyBuffer(data, host, port) : nullptr;
            descriptor->connect_port(handle, port, buffer);
            if (port < kPortCount)
                host.connected[port] = buffer;
            break;
        }
        case kControl:
            host.controls[data.ConsumeIntegralInRange<uint32_t>(0, kControlPorts - 1)] = anyFloat(data);
            break;
        case kSamples: {
            float* buffer = host.audio[data.ConsumeIntegralInRange<uint32_t>(0, kAudioBuffers - 1)];
            const uint32_t count = data.ConsumeIntegralInRange<uint32_t>(1, kMaxFrames);
            const float value = anyFloat(data);
            for (uint32_t i = 0; i < count; ++i)
                buffer[i] = value;
            break;
        }
        case kRun: {
            const uint32_t frames = data.ConsumeIntegralInRange<uint32_t>(0, kMaxFrames);
            descriptor->run(handle, frames);
            const void* outL = host.connected[4];
            const void* outR = host.connected[5];
            // A run of no frames writes nothing, meters included.
            if (outL == nullptr || outR == nullptr || frames == 0)
                break;
            // Ports aliased onto an output are written after the audio (meters) or read before
            // it: either way the output holds finite values only.
            for (const void* out : {outL, outR})
                for (uint32_t i = 0; i < frames; ++i)
                    if (!std::isfinite(static_cast<const float*>(out)[i]))
                        fail("output sample", i, static_cast<const float*>(out)[i]);
            for (uint32_t m = 19; m < kControlPorts; ++m) {
                const float* meter = static_cast<const float*>(host.connected[kAudioPorts + m]);
                if (meter != nullptr && !std::isfinite(*meter))
                    fail("meter", m, *meter);
            }
            break;
        }
        case kActivate:
            descriptor->activate(handle);
            active = true;
            break;
        case kDeactivate:
            descriptor->deactivate(handle);
            active = false;
            break;
        case kOperationCount:
            break;
        }
    }
    if (active)
        descriptor->deactivate(handle);
    descriptor->cleanup(handle);
    return 0;
}
