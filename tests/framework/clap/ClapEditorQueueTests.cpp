// The editor's road to the host: edits queued on the main thread leave with the next process
// call, in order, values in the store before the block runs; a busy queue or a host without an
// output list keeps them for a later call; the queue grows by doubling, never on the audio thread.
#include "ClapAbi.hpp"
#include "ClapEventQueue.hpp"
#include "ClapPluginInstance.hpp"
#include "LinkedClapPlugin.hpp"
#include "MorvaneParameters.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <vector>

namespace {

using DISTRHO::ClapEventQueue;
using DISTRHO::ClapPluginInstance;

// Keeps a full byte copy of each output event, so a test can read it after process has returned.
// at() refers into that storage, so clearing events ends its use. as() copies sizeof(T) bytes
// without looking at the event's type or size, so T must match what was recorded at that index.
struct Recorded {
    std::vector<std::vector<unsigned char>> events;
    const clap_event_header_t& at(size_t i) const { return *reinterpret_cast<const clap_event_header_t*>(events[i].data()); }
    template <class T>
    T as(size_t i) const
    {
        T event;
        std::memcpy(&event, events[i].data(), sizeof(T));
        return event;
    }
};

// The plug-in's output list calls this with ctx pointing at the fixture's Recorded. The size in
// the header spans the whole event, so the fields behind the header are copied too. Returning true
// reports the event as accepted.
bool record(const clap_output_events_t* list, const clap_event_header_t* event)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(event);
    static_cast<Recorded*>(list->ctx)->events.emplace_back(bytes, bytes + event->size);
    return true;
}

class ClapEditorQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first: createLinkedPlugin fetches its factory from clap_entry.
        ASSERT_TRUE(clap_entry.init("test"));
        plugin = hollowave::testhost::createLinkedPlugin(host);
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 64));
        queue = &ClapPluginInstance::from(plugin)->editorQueue();
        for (auto& channel : channels)
            channel.assign(64, 0.0f);
        // Channels 0 and 1 form the first stereo input, 2 and 3 the second, 4 and 5 the output.
        // The pointers reach into the vectors, so these must not be resized afterwards.
        for (int c = 0; c < 6; ++c)
            pointers[c] = channels[c].data();
        inputs[0] = {&pointers[0], nullptr, 2, 0, 0};
        inputs[1] = {&pointers[2], nullptr, 2, 0, 0};
        outputs[0] = {&pointers[4], nullptr, 2, 0, 0};
    }

    void TearDown() override
    {
        plugin->deactivate(plugin);
        plugin->destroy(plugin);
        clap_entry.deinit();
    }

    // Runs one block without input events, so parameter changes seen after it come from the
    // editor's queue. The output list lives only for this call, while recorded gathers events
    // across calls until a test clears it.
    int32_t process(bool withOutputList = true, uint32_t frames = 64)
    {
        clap_output_events_t out{&recorded, record};
        clap_process_t p{};
        p.frames_count = frames;
        p.audio_inputs = inputs;
        p.audio_inputs_count = 2;
        p.audio_outputs = outputs;
        p.audio_outputs_count = 1;
        p.out_events = withOutputList ? &out : nullptr;
        return plugin->process(plugin, &p);
    }

    std::string savedState()
    {
        const auto* state = static_cast<const clap_plugin_state_t*>(plugin->get_extension(plugin, "clap.state"));
        std::string bytes;
        // Reports each chunk as written in full, so the save never has to deal with a short write.
        clap_ostream_t stream{&bytes, [](const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                                  static_cast<std::string*>(s->ctx)->append(static_cast<const char*>(data), size);
                                  return int64_t(size);
                              }};
        EXPECT_TRUE(state->save(plugin, &stream));
        return bytes;
    }

    double value(clap_id id)
    {
        const auto* params = static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, "clap.params"));
        double v = 0;
        params->get_value(plugin, id, &v);
        return v;
    }

    // A member, because the plug-in is created with its address and it has to outlive TearDown's
    // destroy.
    clap_host_t host = hollowave::testhost::quietHost("test");
    const clap_plugin_t* plugin = nullptr;
    // Borrowed from the plug-in instance; not to be used once the plug-in is destroyed.
    ClapEventQueue* queue = nullptr;
    std::vector<float> channels[6];
    float* pointers[6];
    clap_audio_buffer_t inputs[2];
    clap_audio_buffer_t outputs[1];
    Recorded recorded;
};

TEST_F(ClapEditorQueueTest, AProgramStepGrowsTheQueueAndLeavesWithTheNextBlockInOrder)
{
    EXPECT_EQ(queue->capacity(), 8u);
    // The position in the array is the parameter index.
    const float program[19] = {2400, 2.5f, -28, 3, 4, 12, 45, 230, 2400, 2.5f, 0, 1, 0, 0, 100, 0, 0, 0, 1};
    {
        // The inner scope matters: an open batch holds the queue's lock, and process would leave
        // the edits waiting.
        ClapEventQueue::Batch batch(*queue);
        for (uint32_t i = 0; i < 19; ++i) {
            batch.append(ClapEventQueue::kGestureBegin, i);
            batch.append(ClapEventQueue::kValue, i, program[i]);
            batch.append(ClapEventQueue::kGestureEnd, i);
        }
    }
    // 19 parameters with three entries each make 57, so the capacity doubles from 8 through 16 and
    // 32 to 64.
    EXPECT_EQ(queue->capacity(), 64u);
    // Nothing reaches the plug-in until the host calls process.
    EXPECT_EQ(value(DISTRHO::kFrequency), 80.0);

    ASSERT_EQ(process(), 1);
    EXPECT_EQ(value(DISTRHO::kFrequency), 2400.0);
    EXPECT_EQ(value(DISTRHO::kRelease), 230.0);
    // The 57 edits come first, at time 0, before the block's meters.
    ASSERT_GE(recorded.events.size(), 57u);
    // Entries come in threes per parameter: i = 4 gives parameter 1 and remainder 1, its value
    // event, expected to hold 2.5.
    for (uint32_t i = 0; i < 57; ++i) {
        const clap_event_header_t& header = recorded.at(i);
        const uint32_t parameter = i / 3;
        SCOPED_TRACE(i);
        EXPECT_EQ(header.time, 0u);
        EXPECT_EQ(header.space_id, 0u);
        EXPECT_EQ(header.flags, 1u);
        switch (i % 3) {
        case 0:
        case 2: {
            EXPECT_EQ(header.type, i % 3 == 0 ? 7u : 8u);
            EXPECT_EQ(header.size, sizeof(clap_event_param_gesture_t));
            EXPECT_EQ(recorded.as<clap_event_param_gesture_t>(i).param_id, parameter);
            break;
        }
        default: {
            EXPECT_EQ(header.type, 5u);
            EXPECT_EQ(header.size, sizeof(clap_event_param_value_t));
            const auto event = recorded.as<clap_event_param_value_t>(i);
            EXPECT_EQ(event.param_id, parameter);
            // Exact comparison works because widening a float to double loses nothing.
            EXPECT_EQ(event.value, double(program[parameter]));
        }
        }
    }
    // What follows the edits is stamped with the last frame of the 64-frame block.
    for (size_t i = 57; i < recorded.events.size(); ++i)
        EXPECT_EQ(recorded.at(i).time, 63u);

    // Drained, and the capacity stays for the next time.
    recorded.events.clear();
    ASSERT_EQ(process(), 1);
    // Edits carry time 0 and meters time 63, so no event at 0 means that no edit was sent twice.
    for (size_t i = 0; i < recorded.events.size(); ++i)
        EXPECT_NE(recorded.at(i).time, 0u);
    EXPECT_EQ(queue->capacity(), 64u);
}

TEST_F(ClapEditorQueueTest, EditsWaitWhileTheQueueIsBusyOrTheHostKeepsNoOutputList)
{
    {
        ClapEventQueue::Batch batch(*queue);
        batch.append(ClapEventQueue::kValue, 2, -45.0f);
        // The audio thread finds the lock taken and goes on without waiting.
        ASSERT_EQ(process(), 1);
        // Neither the store nor the host sees the edit yet, as both are served by the same drain.
        EXPECT_EQ(value(DISTRHO::kThreshold), -28.0);
        for (size_t i = 0; i < recorded.events.size(); ++i)
            EXPECT_NE(recorded.at(i).time, 0u);
    }
    // The lock is free now, but without an output list the host could not be told, so the value is
    // held back as well.
    ASSERT_EQ(process(false), 1);
    EXPECT_EQ(value(DISTRHO::kThreshold), -28.0);

    recorded.events.clear();
    // A call with no frames still drains the queue and adds no meters, which leaves the edit as
    // the only event.
    ASSERT_EQ(process(true, 0), 1);
    EXPECT_EQ(value(DISTRHO::kThreshold), -45.0);
    ASSERT_EQ(recorded.events.size(), 1u);
    EXPECT_EQ(recorded.as<clap_event_param_value_t>(0).value, -45.0);
}

// A host that is not processing (a stopped transport) may save right after an edit: the state
// holds the edit, and the host still hears of it with its next block.
TEST_F(ClapEditorQueueTest, AStateSavedBeforeTheNextBlockHoldsTheEditorsEdits)
{
    queue->append(ClapEventQueue::kGestureBegin, DISTRHO::kThreshold);
    queue->append(ClapEventQueue::kValue, DISTRHO::kThreshold, -45.0f);
    queue->append(ClapEventQueue::kValue, DISTRHO::kThreshold, -41.0f);
    queue->append(ClapEventQueue::kGestureEnd, DISTRHO::kThreshold);
    using namespace std::string_literals;
    // The s suffix keeps the embedded zero bytes; as a plain C string the search text would end
    // after "threshold". The later edit, -41, is the one saved.
    EXPECT_NE(savedState().find("threshold\0-41\0"s), std::string::npos);

    ASSERT_EQ(process(), 1);
    // Saving left the queue intact, and both values are reported rather than merged into the last
    // one.
    ASSERT_GE(recorded.events.size(), 4u);
    EXPECT_EQ(recorded.at(0).type, 7u);
    EXPECT_EQ(recorded.as<clap_event_param_value_t>(1).value, -45.0);
    EXPECT_EQ(recorded.as<clap_event_param_value_t>(2).value, -41.0);
    EXPECT_EQ(recorded.at(3).type, 8u);
    EXPECT_EQ(value(DISTRHO::kThreshold), -41.0);
}

} // namespace
