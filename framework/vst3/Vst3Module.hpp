// What the whole module shares: the two class identifiers, the bundle folder, the probe
// instance read at module entry, and the audio setup that instances created later start with.
// Set up by the entry points (module entry on Linux, InitDll on Windows) on the host's main
// thread; read by the factory, the processor and the controller.
#pragma once

#include "Vst3Abi.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace DISTRHO {

class PluginInstance;

namespace vst3 {

// Four-character words stored least significant byte first, on every platform, so a project
// saved on one system finds its plug-in on the other.
constexpr Uid classId(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) noexcept
{
    Uid u{};
    const uint32_t words[4] = {w0, w1, w2, w3};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            u.bytes[w * 4 + b] = uint8_t(words[w] >> (8 * b));
    return u;
}

// The same bytes on every platform: 'DPF ' then 'clas' begin the processor's identifier.
static_assert(classId(0x44504620, 0x636C6173, 0, 0).bytes[0] == 0x20 &&
              classId(0x44504620, 0x636C6173, 0, 0).bytes[3] == 0x44 &&
              classId(0x44504620, 0x636C6173, 0, 0).bytes[4] == 0x73 &&
              classId(0x44504620, 0x636C6173, 0, 0).bytes[7] == 0x63);

struct ModuleState {
    // Word 2 (the plug-in's unique identifier) is 0 until the module entry has read the probe.
    Uid processorClassId;
    Uid controllerClassId;
    std::string bundlePath;
    std::unique_ptr<PluginInstance> probe;
    // The host's last block size and rate from setup processing; 0 until a host sets them.
    std::atomic<uint32_t> nextBufferSize{0};
    std::atomic<double> nextSampleRate{0.0};
};

ModuleState& moduleState() noexcept;

// The work of the first module entry and the last module exit; modulePath is the full path of
// the module's own file.
bool enterModule(const std::string& modulePath, char separator);
void exitModule();

// "<bundle>.vst3" from "<bundle>.vst3<sep>Contents<sep><arch><sep><file>"; "error" for a path
// without that shape.
std::string bundleFolderOf(const std::string& modulePath, char separator);

// Applies the module's next-instance setup (1024 frames and 44100 Hz where none is known yet)
// and creates one described plug-in instance; null when the product throws.
std::unique_ptr<PluginInstance> createInstance() noexcept;

IPluginFactory* createFactory();

} // namespace vst3
} // namespace DISTRHO
