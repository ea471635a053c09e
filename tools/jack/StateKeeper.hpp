// Keeps the --state file in step with the settings, on a thread of its own: it looks at the
// saved-state bytes of the plug-in ten times a second and writes them when they differ from the
// file's, once they have held still for a moment or at the latest 1.5 s after the first
// difference (a long knob drag is saved while it goes on), so every change is on the disk
// within 2 s. stop() writes whatever is left.
#pragma once

#include "PluginInstance.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hollowave::live {

class StateKeeper {
public:
    // `written`: the bytes the file holds now (empty when there is none).
    StateKeeper(std::string path, const DISTRHO::PluginInstance& instance, uint32_t program,
                std::vector<uint8_t> written);
    ~StateKeeper();

    void start();
    // Writes the last changes and ends the thread; false when that write failed.
    bool stop();

private:
    void run();
    // Writes when the bytes differ from the file's; false when the write failed.
    bool saveIfChanged(const std::vector<uint8_t>& bytes);

    const std::string fPath;
    const DISTRHO::PluginInstance& fInstance;
    const uint32_t fProgram;
    std::vector<uint8_t> fWritten;
    bool fFailing = false;
    std::mutex fMutex;
    std::condition_variable fWake;
    bool fStopping = false;
    std::thread fThread;
};

} // namespace hollowave::live
