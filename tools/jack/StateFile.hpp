// The --state file: the saved-state bytes the modules keep in a host's project
// (SavedState.hpp), read at start and written back whole. A write goes to a temporary file
// beside the target, is flushed to the disk (fsync) and renamed over the target, and the folder
// is flushed too, so a crash or a power cut leaves the old file or the new one, never a part.
#pragma once

#include "PluginInstance.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace hollowave::live {

enum class StateLoad {
    kLoaded,  // the file was read to its end and applied
    kMissing, // there is no such file: nothing applied
    kFailed,  // unreadable or broken: what was read before the fault stays applied (error says)
};

// Reads `path` into `instance`; `program` becomes the stored program number; `bytes` what was read.
StateLoad loadStateFile(const std::string& path, DISTRHO::PluginInstance& instance, uint32_t& program,
                        std::vector<uint8_t>& bytes, std::string& error);

// Replaces `path` with `bytes` as one step (temporary file, fsync, rename, fsync of the folder).
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

} // namespace hollowave::live
