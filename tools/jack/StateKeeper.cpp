/*
 * Finds changes by polling: a worker thread takes a snapshot of the state's bytes at each look and
 * compares it with the last bytes written and with the previous look. start() launches the worker;
 * stop() joins it and makes the last save on the caller's thread. The worker alone uses fWritten
 * and fFailing until that join.
 */
#include "StateKeeper.hpp"

#include "SavedState.hpp"
#include "StateFile.hpp"

#include <chrono>
#include <cstdio>

namespace hollowave::live {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kLookEvery = std::chrono::milliseconds(100);
constexpr auto kLongestWait = std::chrono::milliseconds(1500);
} // namespace

StateKeeper::StateKeeper(std::string path, const DISTRHO::PluginInstance& instance, uint32_t program,
                         std::vector<uint8_t> written)
    : fPath(std::move(path)), fInstance(instance), fProgram(program), fWritten(std::move(written))
{
}

// Destroying a std::thread that is still joinable would end the program.
StateKeeper::~StateKeeper() { stop(); }

void StateKeeper::start() { fThread = std::thread([this] { run(); }); }

bool StateKeeper::stop()
{
    if (!fThread.joinable())
        return true;
    {
        // Set under the mutex, so the worker cannot miss it between testing the flag and going to
        // sleep.
        std::lock_guard<std::mutex> lock(fMutex);
        fStopping = true;
    }
    fWake.notify_all();
    fThread.join();
    return saveIfChanged(DISTRHO::stateBytes(fInstance, fProgram));
}

bool StateKeeper::saveIfChanged(const std::vector<uint8_t>& bytes)
{
    if (bytes == fWritten)
        return true;
    std::string error;
    if (!writeFileAtomically(fPath, bytes, error)) {
        // Said once, not on every retry; said again after a write that worked.
        if (!fFailing)
            std::fprintf(stderr, "hollowave-jack: %s\n", error.c_str());
        fFailing = true;
        return false;
    }
    fFailing = false;
    // Updated only after success, so a failed save still counts as a difference.
    fWritten = bytes;
    return true;
}

void StateKeeper::run()
{
    std::vector<uint8_t> previous = fWritten;
    Clock::time_point firstDifference{};
    bool pending = false;
    std::unique_lock<std::mutex> lock(fMutex);
    // The lock is held during a look and its write, so stop() waits for them to finish.
    while (!fWake.wait_for(lock, kLookEvery, [this] { return fStopping; })) {
        std::vector<uint8_t> bytes = DISTRHO::stateBytes(fInstance, fProgram);
        if (bytes == fWritten) {
            pending = false;
            previous = std::move(bytes);
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (!pending) {
            pending = true;
            firstDifference = now;
        }
        const bool heldStill = bytes == previous;
        // During a drag no two looks match, so the write comes at 1500 ms; a single step is
        // written one look later.
        if (heldStill || now - firstDifference >= kLongestWait) {
            // A failed write is tried again on the next look.
            if (saveIfChanged(bytes))
                pending = false;
        }
        previous = std::move(bytes);
    }
}

} // namespace hollowave::live
