// The saved state both modules keep in the host's project: NUL-terminated ASCII strings
//   "__dpf_program__", the program number ("%u"),
//   "__dpf_parameters_begin__", then symbol and value of every input parameter in index order,
//   "__dpf_parameters_end__",
// then the byte 0xFE and a final NUL. Integer parameters are written with "%d" (rounded, halves
// away from zero), all others with "%.12g" in the "C" locale, so the bytes never depend on the
// host's locale. There is no header, length or version: a reader skips symbols it does not know
// and leaves unmentioned parameters alone, so projects survive the parameter list changing.
//
// The reader accepts what older or foreign writers may add: a "__dpf_state_begin__" ...
// "__dpf_state_end__" section, whose pairs it skips; unknown or meter symbols; repeated symbols
// (the later wins); values that are not clean numbers (their leading number is taken, or 0; the
// plug-in then clamps). It refuses section markers and the program pair out of place. Strings of
// any length are read in bounded memory: only the first kMaxStringLength bytes of a string are
// kept, so an overlong key matches nothing and an overlong value is read from its start.
//
// What is left to each wrapper, through StateReadListener and StateReadResult: where restored
// values go (its parameter cache), who must learn of them (the host, the editor), and how a
// failure is answered in its format's terms.
//
// Errors: stateBytes, writeState and readState allocate a little and may throw std::bad_alloc;
// the wrappers catch it at the host boundary as they do for every call.
//
// Threads: the host's main thread (or whichever non-audio thread saves and loads). Values reach
// the processing only through the plug-in's atomic parameter store.
#pragma once

#include "ByteStream.hpp"
#include "PluginInstance.hpp"

#include <cstdint>
#include <vector>

namespace DISTRHO {

constexpr uint32_t kStateReadChunkSize = 511;
constexpr uint32_t kMaxStringLength = 256;

// The bytes of the state of `instance` with `programNumber` as its program, values as
// getParameterValue gives them now.
std::vector<uint8_t> stateBytes(const PluginInstance& instance, uint32_t programNumber);

// Writes stateBytes() to `writer`, calling it until every byte is taken. False as soon as a call
// takes nothing (or fails); the VST3 wrapper then answers with the failed host call's result if
// it had one, else internal-error, and the CLAP wrapper with false.
bool writeState(const PluginInstance& instance, uint32_t programNumber, ByteWriter& writer);

// What the wrapper does with what is read, called while reading; the defaults do nothing.
class StateReadListener {
public:
    virtual ~StateReadListener() = default;

    // A program pair was applied: `program` is the wrapper's current program number from now on.
    // The program has been loaded if it is below the program count (else only reported). The
    // editor, if open, is given the program now.
    virtual void programRead(uint32_t program) {}

    // A parameter entry was applied; `value` is what the plug-in holds after clamping (a value
    // the plug-in ignored leaves its previous one). Goes into the wrapper's parameter cache.
    virtual void parameterRead(uint32_t index, float value) {}

    // The terminator was reached: the completion steps. `setByStream[i]` tells whether the
    // stream set parameter i (VST3 component: mark those for reporting; VST3 controller: send
    // the editor the cached input values; CLAP: ask the host to rescan values and texts, then
    // give the editor the cached input values). Not called when reading fails or ends early.
    virtual void readCompleted(const std::vector<bool>& setByStream) {}
};

enum class StateReadResult {
    kCompleted,      // the terminator was reached and readCompleted ran
    kEmptyStream,    // the first read delivered nothing: nothing was changed
    kEndedEarly,     // the stream ended before the terminator: what was read stays applied
    kStreamFailed,   // a read call failed: what was read before stays applied
    kMisplacedEntry, // a section marker or the program pair out of place (already reported)
};

// Reads a state from `reader` in chunks of kStateReadChunkSize bytes and applies it to
// `instance` (loadProgram, setParameterValue). Nothing applied is undone by a later failure.
StateReadResult readState(PluginInstance& instance, ByteReader& reader, StateReadListener& listener);

// The answers of the two formats, each writing its report line for a failure:
// VST3: true for success; otherwise the wrapper answers the failed stream call's own result for
// kStreamFailed (its adapter reports that call) and internal-error for the rest.
bool vst3StateReadSucceeded(StateReadResult result) noexcept;
// CLAP: the load's result (an early end after some bytes is accepted, without completion).
bool clapStateLoadSucceeded(StateReadResult result) noexcept;

} // namespace DISTRHO
