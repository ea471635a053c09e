// The module's process path against hostile hosts: random event lists (any size, space, type,
// parameter id, time and value bit pattern), random samples (NaN, infinities, huge and denormal
// values), random block lengths and channel layouts, processing before activation and without
// event lists. Through the same clap_entry a host calls. A block that is accepted must come out
// finite; a rejected one must leave the outputs alone.
#include "ClapAbi.hpp"
#include "LinkedClapPlugin.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Reads the input front to back; past the end it answers zeros.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
    template <class T>
    T take()
    {
        T value{};
        const size_t n = fPosition < fSize ? std::min(sizeof(T), fSize - fPosition) : 0;
        std::memcpy(&value, fData + fPosition, n);
        fPosition += sizeof(T);
        return value;
    }
    bool empty() const { return fPosition >= fSize; }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fPosition = 0;
};

struct Event {
    alignas(8) uint8_t bytes[64];
};

struct EventList {
    std::vector<Event> events;
};

uint32_t listSize(const clap_input_events_t* list)
{
    return uint32_t(static_cast<const EventList*>(list->ctx)->events.size());
}

const clap_event_header_t* listGet(const clap_input_events_t* list, uint32_t index)
{
    const auto& events = static_cast<const EventList*>(list->ctx)->events;
    return index < events.size() ? reinterpret_cast<const clap_event_header_t*>(events[index].bytes) : nullptr;
}

bool discard(const clap_output_events_t*, const clap_event_header_t* event)
{
    return event != nullptr && event->size >= sizeof(clap_event_header_t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = clap_entry.init("fuzz");
    if (!initialised)
        __builtin_trap();
    static const clap_host_t host = hollowave::testhost::quietHost("fuzz");
    const clap_plugin_t* plugin = hollowave::testhost::createLinkedPlugin(host);
    if (plugin == nullptr)
        __builtin_trap();

    Bytes in(data, size);
    const uint8_t setup = in.take<uint8_t>();
    if (setup & 1)
        plugin->activate(plugin, double(in.take<uint32_t>() % 400000), 1, in.take<uint16_t>());

    for (int block = 0; block < 4 && !in.empty(); ++block) {
        const uint32_t frames = in.take<uint16_t>() % 1100;

        EventList list;
        const uint32_t eventCount = in.take<uint8_t>() % 24;
        for (uint32_t e = 0; e < eventCount; ++e) {
            Event event{};
            clap_event_param_value_t value{};
            const uint8_t shape = in.take<uint8_t>();
            value.header.size = (shape & 0x3) == 0 ? in.take<uint8_t>() : uint32_t(sizeof(value));
            value.header.time = in.take<uint16_t>();
            value.header.space_id = (shape & 0x4) ? in.take<uint8_t>() : 0;
            value.header.type = (shape & 0x8) ? in.take<uint8_t>() % 14 : 5;
            value.param_id = (shape & 0x10) ? in.take<uint32_t>() : in.take<uint8_t>() % 24;
            value.value = in.take<double>();
            std::memcpy(event.bytes, &value, sizeof(value));
            list.events.push_back(event);
        }
        clap_input_events_t inEvents{&list, listSize, listGet};
        clap_output_events_t outEvents{nullptr, discard};

        std::vector<float> channels[6];
        float* pointers[6];
        for (int c = 0; c < 6; ++c) {
            channels[c].resize(frames + 1);
            pointers[c] = channels[c].data();
        }
        for (uint32_t i = 0; i < frames; ++i)
            for (int c = 0; c < 4; ++c)
                channels[c][i] = in.take<float>();
        for (int c = 4; c < 6; ++c)
            for (float& sample : channels[c])
                sample = 7.0f;

        // Mostly the right layout; sometimes a channel short or a port missing.
        const uint8_t layout = in.take<uint8_t>();
        clap_audio_buffer_t inputs[2]{};
        inputs[0].data32 = &pointers[0];
        inputs[0].channel_count = (layout & 0x10) ? 1 : 2;
        inputs[1].data32 = (layout & 0x20) ? nullptr : &pointers[2];
        inputs[1].channel_count = 2;
        clap_audio_buffer_t outputs[1]{};
        outputs[0].data32 = &pointers[4];
        outputs[0].channel_count = (layout & 0x40) ? 3 : 2;

        clap_process_t process{};
        process.frames_count = frames;
        process.audio_inputs = inputs;
        process.audio_inputs_count = (layout & 0x80) ? 1 : 2;
        process.audio_outputs = outputs;
        process.audio_outputs_count = 1;
        process.in_events = (layout & 1) ? nullptr : &inEvents;
        process.out_events = (layout & 2) ? nullptr : &outEvents;

        const int32_t status = plugin->process(plugin, &process);
        for (int c = 4; c < 6; ++c)
            for (uint32_t i = 0; i < frames; ++i) {
                const float sample = channels[c][i];
                if (status == 1 ? !std::isfinite(sample) : sample != 7.0f)
                    __builtin_trap();
            }
        if (layout & 4) {
            const auto* params = static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, "clap.params"));
            params->flush(plugin, &inEvents, &outEvents);
        }
    }

    plugin->deactivate(plugin);
    plugin->destroy(plugin);
    return 0;
}
