/*
 * Turns the bytes of a saved state back into plug-in settings. readState fetches chunks and feeds
 * them to a StateParser, which gathers bytes into strings, pairs the strings as key and value, and
 * applies a pair as soon as it is complete. The parser keeps its mode, pending key and half-read
 * string between chunks, so a chunk may end anywhere. The last two functions turn the outcome into
 * each format's yes or no.
 */
#include "SavedState.hpp"

#include "DiagnosticsLog.hpp"
#include "NumberText.hpp"

#include <algorithm>
#include <string>

namespace DISTRHO {

namespace {

constexpr uint8_t kTerminator = 0xFE;

// The reading modes: initial, between sections, in a state section, in the parameter section,
// after the parameter section.
enum class Mode { kInitial, kBetween, kState, kParameters, kAfter };

struct SectionMarker {
    const char* text;
    Mode from, alsoFrom; // the modes it is allowed in
    Mode to;
    const char* condition;
};

// A marker with a single allowed mode names it twice. No marker leads out of kAfter, so a second
// parameter section is refused, while state sections may repeat ahead of the first one.
constexpr SectionMarker kSectionMarkers[] = {
    {"__dpf_state_begin__", Mode::kInitial, Mode::kBetween, Mode::kState, "queryingType == 'i' || queryingType == 'n'"},
    {"__dpf_state_end__", Mode::kState, Mode::kState, Mode::kBetween, "queryingType == 's'"},
    {"__dpf_parameters_begin__", Mode::kInitial, Mode::kBetween, Mode::kParameters,
     "queryingType == 'i' || queryingType == 'n'"},
    {"__dpf_parameters_end__", Mode::kParameters, Mode::kParameters, Mode::kAfter, "queryingType == 'p'"},
};

class StateParser {
public:
    enum class Progress { kNeedMore, kTerminated, kMisplaced };

    StateParser(PluginInstance& instance, StateReadListener& listener)
        : fInstance(instance), fListener(listener), fSetByStream(instance.parameterCount(), false)
    {
        fString.reserve(kMaxStringLength);
        fKey.reserve(kMaxStringLength);
    }

    const std::vector<bool>& setByStream() const noexcept { return fSetByStream; }

    Progress feed(const uint8_t* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            const uint8_t byte = bytes[i];
            // Only a 0xFE at the start of a string ends the state; within a string it is kept as
            // text. A key still waiting for its value is then dropped, and no mode is demanded, so
            // an unclosed parameter section still completes.
            if (byte == kTerminator && fString.empty())
                return Progress::kTerminated;
            if (byte != 0) {
                // A string of 256 bytes is kept whole; the 257th byte sets the flag and is
                // dropped, as are those after it up to the NUL.
                if (fString.size() < kMaxStringLength)
                    fString.push_back(char(byte));
                else
                    fOverlong = true;
                continue;
            }
            if (!takeString())
                return Progress::kMisplaced;
            // After a key was taken, fString holds the previous key's text from the swap, so it
            // must be emptied before the next byte arrives.
            fString.clear();
            fOverlong = false;
        }
        return Progress::kNeedMore;
    }

private:
    enum class Marker { kNone, kApplied, kMisplaced };

    // One complete string; false when it makes the stream invalid.
    bool takeString()
    {
        // Markers are looked for only where a key is due, so a value that happens to read like a
        // marker stays a value.
        if (!fHaveKey) {
            const Marker marker = fOverlong ? Marker::kNone : takeMarker();
            if (marker != Marker::kNone)
                return marker == Marker::kApplied;
            fKey.swap(fString);
            fKeyOverlong = fOverlong;
            fHaveKey = true;
            return true;
        }
        fHaveKey = false;
        return takePair();
    }

    // A section marker stands alone: it changes the mode and leaves the key/value alternation
    // where it was. One out of place is reported with the condition it broke.
    Marker takeMarker()
    {
        for (const SectionMarker& marker : kSectionMarkers) {
            if (fString != marker.text)
                continue;
            if (fMode != marker.from && fMode != marker.alsoFrom) {
                DiagnosticsLog::failedCheck(marker.condition);
                return Marker::kMisplaced;
            }
            fMode = marker.to;
            return Marker::kApplied;
        }
        return Marker::kNone;
    }

    bool takePair()
    {
        if (fKeyOverlong)
            return true;
        // Tested before the mode, so a program pair inside a state section is refused rather than
        // skipped like the other pairs there.
        if (fKey == "__dpf_program__")
            return takeProgram();
        if (fMode == Mode::kParameters)
            takeParameter();
        return true;
    }

    bool takeProgram()
    {
        if (fMode != Mode::kInitial) {
            DiagnosticsLog::failedCheck("queryingType == 'i'");
            return false;
        }
        // The place is used up before the number is checked: even after a negative program, which
        // is not applied, a second program pair is misplaced.
        fMode = Mode::kBetween;
        const int32_t program = parseDecimalInteger(fString.c_str());
        if (program < 0) {
            DiagnosticsLog::failedCheck("program >= 0");
            return true;
        }
        // No parameter section can have opened yet, so the stored parameter values land on top of
        // the program's.
        if (uint32_t(program) < fInstance.programCount())
            fInstance.loadProgram(uint32_t(program));
        else
            DiagnosticsLog::failedCheck("fData != nullptr && index < fData->programCount");
        fListener.programRead(uint32_t(program));
        return true;
    }

    void takeParameter()
    {
        const std::vector<Parameter>& parameters = fInstance.description().parameters;
        for (uint32_t index = 0; index < parameters.size(); ++index) {
            const Parameter& parameter = parameters[index];
            // Meters are passed over even when the symbol matches, and the first input parameter
            // with that symbol takes the value. Without a match the loop runs out and the pair is
            // dropped.
            if ((parameter.hints & kParameterIsOutput) != 0 || parameter.symbol != fKey)
                continue;
            float value;
            if ((parameter.hints & kParameterIsInteger) != 0) {
                value = float(parseDecimalInteger(fString.c_str()));
            } else {
                value = narrowToFloat(parseCReal(fString.c_str()));
            }
            fInstance.setParameterValue(index, value);
            fSetByStream[index] = true;
            // The cache must hold what the plug-in holds, not an unclamped or ignored text.
            fListener.parameterRead(index, fInstance.getParameterValue(index));
            return;
        }
    }

    PluginInstance& fInstance;
    StateReadListener& fListener;
    std::vector<bool> fSetByStream;
    Mode fMode = Mode::kInitial;
    std::string fString;
    bool fOverlong = false;
    std::string fKey;
    bool fKeyOverlong = false;
    bool fHaveKey = false;
};

} // namespace

StateReadResult readState(PluginInstance& instance, ByteReader& reader, StateReadListener& listener)
{
    StateParser parser(instance, listener);
    uint8_t chunk[kStateReadChunkSize];
    bool anyRead = false;
    for (;;) {
        const int64_t count = reader.read(chunk, kStateReadChunkSize);
        if (count < 0)
            return StateReadResult::kStreamFailed;
        if (count == 0)
            return anyRead ? StateReadResult::kEndedEarly : StateReadResult::kEmptyStream;
        anyRead = true;
        // A stream claiming more than was asked for has delivered what fits.
        const size_t size = size_t(std::min<int64_t>(count, kStateReadChunkSize));
        switch (parser.feed(chunk, size)) {
        case StateParser::Progress::kNeedMore:
            // This leaves only the switch; the loop then reads the next chunk.
            break;
        case StateParser::Progress::kTerminated:
            listener.readCompleted(parser.setByStream());
            return StateReadResult::kCompleted;
        case StateParser::Progress::kMisplaced:
            return StateReadResult::kMisplacedEntry;
        }
    }
}

bool vst3StateReadSucceeded(StateReadResult result) noexcept
{
    if (result == StateReadResult::kEmptyStream || result == StateReadResult::kEndedEarly)
        DiagnosticsLog::failedCheck("read > 0");
    return result == StateReadResult::kCompleted;
}

bool clapStateLoadSucceeded(StateReadResult result) noexcept
{
    // An empty stream is refused without a line, and a misplaced entry was logged by the parser,
    // so a failed read is the one case reported here.
    if (result == StateReadResult::kStreamFailed)
        DiagnosticsLog::failedCheck("read >= 0");
    return result == StateReadResult::kCompleted || result == StateReadResult::kEndedEarly;
}

} // namespace DISTRHO
