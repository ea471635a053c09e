/*
 * Tests how a plug-in's program and parameter values are written to a byte stream and read back.
 * The stream is a run of NUL-terminated strings, keys and values in turn with markers around
 * sections, closed by a 0xFE byte and a NUL. Writing is checked against exact bytes, then round
 * trips and a comma locale, and finally the reader gets a table of odd streams in several piece
 * sizes. Small readers and writers in the tests play hosts that deliver little, fail or overstate
 * their counts, and a recording listener keeps what the reader reports.
 */
#include "DecimalCommaLocale.hpp"
#include "MorvaneParameters.hpp"
#include "SavedState.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace DISTRHO;
using namespace std::string_literals;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Each string followed by its NUL, then the terminator and the final NUL when asked.
std::string stream(std::initializer_list<std::string> strings, bool terminated = true)
{
    std::string bytes;
    for (const std::string& s : strings) {
        bytes += s;
        bytes += '\0';
    }
    // The s suffix on the literal below makes a std::string that keeps the NUL after 0xFE; as a
    // plain C string it would end before it.
    if (terminated)
        bytes += "\xFE\0"s;
    return bytes;
}

// Built from the iterator range, so the NULs between the strings survive the copy.
std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

const std::string kDefaultState = stream({
    "__dpf_program__", "0", "__dpf_parameters_begin__",
    "frequency", "80", "width", "2.5", "threshold", "-28", "ratio", "4", "depth", "6", "attack", "2",
    "hold", "25", "release", "140", "key_frequency", "80", "key_width", "2.5", "source", "0",
    "key_filter", "1", "mode", "0", "monitor", "0", "mix", "100", "output", "0", "bypass", "0",
    "key_gain", "0", "link", "1", "__dpf_parameters_end__",
});

struct RecordingListener : StateReadListener {
    std::vector<uint32_t> programs;
    // Kept in the order of arrival with repeats, so a symbol read twice appears twice.
    std::vector<std::pair<uint32_t, float>> parameters;
    bool completed = false;
    std::vector<bool> setByStream;

    void programRead(uint32_t program) override { programs.push_back(program); }
    void parameterRead(uint32_t index, float value) override { parameters.emplace_back(index, value); }
    void readCompleted(const std::vector<bool>& set) override
    {
        completed = true;
        setByStream = set;
    }
};

// Remembers every size the reader asked for.
class RecordingReader : public MemoryByteReader {
public:
    using MemoryByteReader::MemoryByteReader;
    int64_t read(void* buffer, uint32_t size) override
    {
        requested.push_back(size);
        return MemoryByteReader::read(buffer, size);
    }
    std::vector<uint32_t> requested;
};

// Besides reading, this checks the size of each request: however few bytes came back the time
// before, the reader must ask for a full chunk again.
StateReadResult readFrom(PluginInstance& instance, const std::string& bytes, RecordingListener& listener,
                         uint32_t pieceSize = 0)
{
    RecordingReader reader(bytes.data(), bytes.size(), pieceSize);
    const StateReadResult result = readState(instance, reader, listener);
    for (uint32_t size : reader.requested)
        EXPECT_EQ(size, kStateReadChunkSize);
    return result;
}

} // namespace

TEST(StateWriter, ANewInstanceWritesTheDefaultStateByteForByte)
{
    const PluginInstance instance;
    const std::vector<uint8_t> bytes = stateBytes(instance, 0);
    EXPECT_EQ(bytes.size(), 264u);
    EXPECT_EQ(text(bytes), kDefaultState);

    // A stream that takes only part of each offer must still end up with the whole state; at ten
    // bytes a call the 264 bytes need 27 calls.
    MemoryByteWriter tenPerCall(10);
    ASSERT_TRUE(writeState(instance, 0, tenPerCall));
    EXPECT_EQ(text(tenPerCall.bytes()), kDefaultState);
}

TEST(StateWriter, OffersEveryByteNotYetTakenAndStopsAtAFailedCall)
{
    const PluginInstance instance;
    struct Writer : ByteWriter {
        std::string received;
        int64_t answerAfter = 0; // calls left before the stream fails
        int64_t failure = 0;
        int64_t write(const void* data, uint32_t size) override
        {
            // The count is compared before it is lowered: 3 allows three calls and fails the
            // fourth. A start of -1 only moves further from 0, so that writer does not fail.
            if (answerAfter-- == 0)
                return failure;
            // Takes 7 bytes and checks the offer starts right after what it took before.
            EXPECT_EQ(size, kDefaultState.size() - received.size());
            const uint32_t taken = std::min(size, 7u);
            received.append(static_cast<const char*>(data), taken);
            return taken;
        }
    };
    Writer complete;
    complete.answerAfter = -1;
    EXPECT_TRUE(writeState(instance, 0, complete));
    EXPECT_EQ(complete.received, kDefaultState);

    // Both 0 and a negative answer end the writing; treating 0 as a short write would loop
    // forever.
    for (int64_t failure : {int64_t(0), int64_t(-1)}) {
        Writer failing;
        failing.answerAfter = 3;
        failing.failure = failure;
        EXPECT_FALSE(writeState(instance, 0, failing));
        // Three calls of 7 bytes got through, hence 21.
        EXPECT_EQ(failing.received, kDefaultState.substr(0, 21));
    }

    struct Boasting : ByteWriter {
        int calls = 0;
        int64_t write(const void*, uint32_t size) override { return ++calls, int64_t(size) + 1000; }
    } boasting;
    // An answer larger than the offer counts as everything taken. Subtracting it from the bytes
    // left would go below zero, so a single call must finish the job.
    EXPECT_TRUE(writeState(instance, 0, boasting));
    EXPECT_EQ(boasting.calls, 1);
}

// Saving after loading gives back the program and every value, in its written form.
TEST(StateRoundTrip, GivesBackTheProgramAndEveryValue)
{
    // A fixed seed, so a failure can be repeated.
    std::mt19937 random(7);
    PluginInstance source;
    for (uint32_t i = 0; i < kInputParameterCount; ++i) {
        const ParameterInfo& info = kParameterTable[i];
        std::uniform_real_distribution<float> range(info.minimum, info.maximum);
        source.setParameterValue(i, range(random));
    }
    // The program number is only written into the stream here; the source never loads program 4.
    // On reading, the program comes first and the parameters after it replace the values it set.
    const std::vector<uint8_t> saved = stateBytes(source, 4);

    PluginInstance restored;
    RecordingListener listener;
    ASSERT_EQ(readFrom(restored, text(saved), listener), StateReadResult::kCompleted);
    ASSERT_EQ(listener.programs, std::vector<uint32_t>{4});
    // The comparison is with what the source holds, not with the random number, as the plug-in may
    // adjust a value when it is set.
    for (uint32_t i = 0; i < kInputParameterCount; ++i)
        EXPECT_EQ(restored.getParameterValue(i), source.getParameterValue(i)) << kParameterTable[i].symbol;
    // Saving the restored instance must give the same bytes, so repeated loading and saving does
    // not drift.
    EXPECT_EQ(stateBytes(restored, listener.programs.back()), saved);
}

TEST(StateRoundTrip, WritesBackTheCanonicalForm)
{
    PluginInstance instance;
    RecordingListener listener;
    const std::string loaded = stream({"__dpf_program__", "2", "__dpf_parameters_begin__", "width", "2.50", "attack",
                                       "0.3", "mix", "+010", "monitor", "2", "__dpf_parameters_end__"});
    ASSERT_EQ(readFrom(instance, loaded, listener), StateReadResult::kCompleted);
    const std::string saved = text(stateBytes(instance, listener.programs.back()));
    // The literal is split after \0 because a digit right behind it would join the escape: \02 is
    // one character of value 2, not a NUL and a "2".
    EXPECT_THAT(saved, testing::StartsWith("__dpf_program__\0" "2\0"s));
    // The leading NUL ties the match to the whole key; without it "key_width" would match as well.
    EXPECT_THAT(saved, testing::HasSubstr("\0width\0" "2.5\0"s));
    // 0.3 has no exact float; the nearest one is written with twelve decimals.
    EXPECT_THAT(saved, testing::HasSubstr("\0attack\0" "0.300000011921\0"s));
    EXPECT_THAT(saved, testing::HasSubstr("\0mix\0" "10\0"s));
    EXPECT_THAT(saved, testing::HasSubstr("\0monitor\0" "2\0"s));
}

using StateInDecimalCommaLocale = DecimalCommaLocale;

TEST_F(StateInDecimalCommaLocale, ReadsAndWritesTheSameBytes)
{
    PluginInstance instance;
    // Formatting that followed the locale would write "2,5" for the width.
    EXPECT_EQ(text(stateBytes(instance, 0)), kDefaultState);

    RecordingListener listener;
    const std::string loaded = stream({"__dpf_parameters_begin__", "width", "2.75", "key_width", "0.1",
                                       "threshold", "-12.5", "__dpf_parameters_end__"});
    ASSERT_EQ(readFrom(instance, loaded, listener), StateReadResult::kCompleted);
    // Parsing that followed the locale would stop at the point and give 2.
    EXPECT_EQ(instance.getParameterValue(kWidth), 2.75f);
    EXPECT_EQ(instance.getParameterValue(kThreshold), -12.5f);
    const std::string saved = text(stateBytes(instance, 0));
    EXPECT_THAT(saved, testing::HasSubstr("\0width\0" "2.75\0"s));
    EXPECT_THAT(saved, testing::HasSubstr("\0key_width\0" "0.300000011921\0"s)); // clamped to its minimum
    EXPECT_THAT(saved, testing::HasSubstr("\0threshold\0" "-12.5\0"s));
}

namespace {

// These strings must stay above the case table, which uses them in its initialisers; objects in
// one file are initialised in the order they are defined.
const std::string S = "__dpf_parameters_begin__";
const std::string E = "__dpf_parameters_end__";
const std::string P = "__dpf_program__";
const std::string SB = "__dpf_state_begin__";
const std::string SE = "__dpf_state_end__";

struct ReaderCase {
    const char* name;
    // A std::string, so the NULs inside the stream count and its length is known. Bytes after the
    // terminator are ignored.
    std::string bytes;
    // A misplaced marker ends the read with an error but takes nothing back: mix stays at 30 when
    // the marker after it is wrong.
    StateReadResult result;
    // Program 9 appears here although it loads nothing, since its number is still passed on; -1 is
    // dropped and not passed on.
    std::vector<uint32_t> programs;                 // program pairs applied
    // Values are applied once their closing NUL has arrived, so a stream cut after "3" leaves mix
    // at 50. Text without a leading number reads as 0, "2,5" as 2 and " 500Hz" as 500. Values with
    // no finite float go to the default instead: attack "nan" gives 2 and ratio "1e300" gives 4.
    std::vector<std::pair<uint32_t, float>> values; // expected afterwards
    const char* report;                             // a line the read must write, or "" for none
};

// Before each case mix is 50 and hold 100, so kept values and loaded programs show.
const ReaderCase kReaderCases[] = {
    {"unknown and meter symbols skipped",
     stream({S, "frequency", "1000", "volume", "3", "in_peak", "5", "width", "1", E}) + "junk after the end",
     StateReadResult::kCompleted, {}, {{kFrequency, 1000.0f}, {kWidth, 1.0f}, {kMix, 50.0f}, {kInPeak, -90.0f}}, ""},
    {"missing entries keep the value the program gave them",
     stream({P, "4", S, "threshold", "-20", E}), StateReadResult::kCompleted, {4},
     {{kThreshold, -20.0f}, {kRatio, 2.0f}, {kMix, 100.0f}, {kHold, 50.0f}}, ""},
    {"the later of a repeated symbol wins",
     stream({S, "threshold", "-10", "threshold", "-20", E}), StateReadResult::kCompleted, {}, {{kThreshold, -20.0f}}, ""},
    {"out-of-range and malformed values are clamped or read as their leading number",
     stream({S, "threshold", "50", "monitor", "1.7", "source", "abc", "width", "2,5", "frequency", " 500Hz",
             "mode", "-4", "attack", "nan", "ratio", "1e300", "depth", "", E}),
     StateReadResult::kCompleted, {},
     {{kThreshold, 0.0f}, {kMonitor, 1.0f}, {kSource, 0.0f}, {kWidth, 2.0f}, {kFrequency, 500.0f}, {kMode, 0.0f},
      {kAttack, 2.0f}, {kRatio, 4.0f}, {kDepth, 0.0f}},
     ""},
    {"program 9 loads nothing but stays the program number", stream({P, "9", S, "mix", "30", E}),
     StateReadResult::kCompleted, {9}, {{kMix, 30.0f}, {kHold, 100.0f}}, "index < fData->programCount"},
    {"program -1 is ignored and the parameters still apply", stream({P, "-1", S, "mix", "30", E}),
     StateReadResult::kCompleted, {}, {{kMix, 30.0f}, {kHold, 100.0f}}, "\"program >= 0\""},
    {"the program pair after the parameter section fails", stream({S, "mix", "30", E, P, "2"}),
     StateReadResult::kMisplacedEntry, {}, {{kMix, 30.0f}, {kHold, 100.0f}}, "\"queryingType == 'i'\""},
    {"the program pair after a state section fails", stream({SB, "k", "v", SE, P, "1"}),
     StateReadResult::kMisplacedEntry, {}, {{kHold, 100.0f}}, "\"queryingType == 'i'\""},
    {"a second parameter section start fails", stream({S, "mix", "30", S}), StateReadResult::kMisplacedEntry, {},
     {{kMix, 30.0f}}, "\"queryingType == 'i' || queryingType == 'n'\""},
    {"a state section inside the parameter section fails", stream({S, SB}), StateReadResult::kMisplacedEntry, {}, {},
     "\"queryingType == 'i' || queryingType == 'n'\""},
    {"a parameter section end before its start fails", stream({E}), StateReadResult::kMisplacedEntry, {}, {},
     "\"queryingType == 'p'\""},
    {"a state section end outside one fails", stream({S, E, SE}), StateReadResult::kMisplacedEntry, {}, {},
     "\"queryingType == 's'\""},
    {"a state section is skipped", stream({SB, "mix", "10", "frequency", "300", SE, S, "threshold", "-30", E}),
     StateReadResult::kCompleted, {}, {{kMix, 50.0f}, {kFrequency, 80.0f}, {kThreshold, -30.0f}}, ""},
    {"a marker in value position is a value", stream({S, "mix", E, E}), StateReadResult::kCompleted, {},
     {{kMix, 0.0f}}, ""},
    {"the terminator in value position ends the stream", stream({S, "mix"}), StateReadResult::kCompleted, {},
     {{kMix, 50.0f}}, ""},
    {"overlong keys match nothing and overlong values are read from their start",
     stream({S, "frequency" + std::string(5000, 'x'), "300", std::string(100000, 'k'), "1", "mix",
             "7." + std::string(100000, '0'), E}),
     StateReadResult::kCompleted, {}, {{kFrequency, 80.0f}, {kMix, 7.0f}}, ""},
    {"an empty stream changes nothing", "", StateReadResult::kEmptyStream, {}, {{kMix, 50.0f}, {kHold, 100.0f}}, ""},
    {"a stream cut after the section start keeps the loaded program", stream({P, "3", S}, false),
     StateReadResult::kEndedEarly, {3}, {{kHold, 30.0f}, {kMix, 100.0f}}, ""},
    {"a stream cut inside a value keeps what came before", stream({S, "width", "1", "mix"}, false) + "3",
     StateReadResult::kEndedEarly, {}, {{kWidth, 1.0f}, {kMix, 50.0f}}, ""},
};

} // namespace

TEST(StateReader, HandlesEveryCaseAlikeWholeAndInPieces)
{
    for (const ReaderCase& c : kReaderCases) {
        // One byte at a time puts a boundary inside every key, value and marker; 7 and 600 shift
        // the boundaries, and the overlong strings span many reads at any of these sizes.
        for (uint32_t pieceSize : {0u, 1u, 7u, 600u}) {
            SCOPED_TRACE(std::string(c.name) + ", piece size " + std::to_string(pieceSize));
            PluginInstance instance;
            // Both values differ from the defaults, 100 and 25, and from those of the programs
            // loaded here, so it shows whether a program was loaded or a value kept.
            instance.setParameterValue(kMix, 50.0f);
            instance.setParameterValue(kHold, 100.0f);
            RecordingListener listener;

            CaptureStderr();
            const StateReadResult result = readFrom(instance, c.bytes, listener, pieceSize);
            // Ends the capture, which has to happen in every round before the next one can start.
            const std::string report = GetCapturedStderr();

            EXPECT_EQ(result, c.result);
            // The listener hears of completion only after a read that reached the terminator.
            EXPECT_EQ(listener.completed, result == StateReadResult::kCompleted);
            EXPECT_EQ(listener.programs, c.programs);
            for (const auto& [index, value] : c.values)
                EXPECT_EQ(instance.getParameterValue(index), value) << kParameterTable[index].symbol;
            // An empty expectation means nothing at all may be written, not merely that the text
            // does not matter.
            if (*c.report != '\0')
                EXPECT_THAT(report, testing::HasSubstr(c.report));
            else
                EXPECT_EQ(report, "");
            // The listener always hears what the plug-in now holds.
            std::map<uint32_t, float> heard;
            // Later entries replace earlier ones, so for a repeated threshold only the -20 is
            // compared with the plug-in, not the -10 it held in between.
            for (const auto& [index, value] : listener.parameters)
                heard[index] = value;
            for (const auto& [index, value] : heard)
                EXPECT_EQ(value, instance.getParameterValue(index)) << kParameterTable[index].symbol;
        }
    }
}

TEST(StateReader, TellsTheListenerTheClampedValuesAndWhatTheStreamSet)
{
    PluginInstance instance;
    RecordingListener listener;
    ASSERT_EQ(readFrom(instance, stream({S, "threshold", "50", "in_peak", "3", "monitor", "1.7", E}), listener),
              StateReadResult::kCompleted);
    using Entry = std::pair<uint32_t, float>;
    // The listener gets 0 for the 50, limited to the range, and 1 for "1.7". The meter in_peak is
    // not reported, and its bit below stays false.
    EXPECT_EQ(listener.parameters, (std::vector<Entry>{{kThreshold, 0.0f}, {kMonitor, 1.0f}}));
    // One bit per parameter, meters included.
    std::vector<bool> expected(kParameterCount, false);
    expected[kThreshold] = expected[kMonitor] = true;
    EXPECT_EQ(listener.setByStream, expected);
}

// Each format's answer to each way a read can end, with the report it writes.
TEST(StateReader, AnswersInEachFormatsConvention)
{
    // The formats differ on a stream that ends early: VST3 refuses it and CLAP accepts it with the
    // same report. A misplaced entry writes nothing at this point because the read has already
    // reported it.
    const struct {
        StateReadResult result;
        bool vst3;
        bool clap;
        const char* report;
    } cases[] = {
        {StateReadResult::kCompleted, true, true, ""},
        {StateReadResult::kEmptyStream, false, false, "[dpf] check failed: \"read > 0\"\n"},
        {StateReadResult::kEndedEarly, false, true, "[dpf] check failed: \"read > 0\"\n"},
        {StateReadResult::kStreamFailed, false, false, "[dpf] check failed: \"read >= 0\"\n"},
        {StateReadResult::kMisplacedEntry, false, false, ""},
    };
    for (const auto& c : cases) {
        CaptureStderr();
        EXPECT_EQ(vst3StateReadSucceeded(c.result), c.vst3) << int(c.result);
        EXPECT_EQ(clapStateLoadSucceeded(c.result), c.clap) << int(c.result);
        EXPECT_EQ(GetCapturedStderr(), c.report) << int(c.result);
    }
}

TEST(StateReader, StopsAtAFailedReadKeepingWhatCameBefore)
{
    struct Failing : ByteReader {
        std::string bytes = stream({S, "mix", "30", "width"}, false);
        bool delivered = false;
        // The first call delivers everything in one short read and the second fails, so the key
        // "width" never gets a value.
        int64_t read(void* buffer, uint32_t size) override
        {
            if (delivered)
                return -1;
            delivered = true;
            std::memcpy(buffer, bytes.data(), bytes.size());
            return int64_t(bytes.size());
        }
    } reader;
    PluginInstance instance;
    RecordingListener listener;
    EXPECT_EQ(readState(instance, reader, listener), StateReadResult::kStreamFailed);
    // Entries are applied as they are read and are not undone by a later failure.
    EXPECT_EQ(instance.getParameterValue(kMix), 30.0f);
    EXPECT_FALSE(listener.completed);
}

// A stream that claims to have delivered more than it was asked for is taken at its offer only.
TEST(StateReader, TakesNoMoreThanItAskedFor)
{
    struct Boasting : ByteReader {
        std::string bytes = stream({S, "mix", "30"}, false);
        bool delivered = false;
        int64_t read(void* buffer, uint32_t size) override
        {
            if (delivered)
                return 0;
            delivered = true;
            // Fills the rest of the buffer with zeros, which read as empty keys and values and
            // match no parameter.
            std::memset(buffer, 0, size);
            std::memcpy(buffer, bytes.data(), std::min<size_t>(size, bytes.size()));
            // If this count were believed, the reader would go on 1000 bytes past the end of its
            // buffer.
            return int64_t(size) + 1000;
        }
    } reader;
    PluginInstance instance;
    RecordingListener listener;
    // The second read returns 0. As bytes had arrived before it, the stream counts as cut short
    // and not as empty, and mix keeps its 30.
    EXPECT_EQ(readState(instance, reader, listener), StateReadResult::kEndedEarly);
    EXPECT_EQ(instance.getParameterValue(kMix), 30.0f);
}
