// One LV2 plug-in instance: the handle a host holds, the framework instance behind it, and the
// port buffers the host connected. The C callbacks in Lv2Entry.cpp call the members of the same
// name and catch what the main-thread members may throw (allocation failures).
//
// Threads, as the LV2 core assigns them: the constructor, activate(), deactivate() and the
// destructor belong to the instantiation class (the host's main thread, never during run());
// connectPort() and run() to the audio class. Control inputs are read at activation and at the
// start of each run, and meters written after it, so every control change takes effect at a
// block edge, as in the other formats. A host that breaks the rules (no activation, unconnected ports, values that are
// not numbers or lie outside their range) gets safe output and a diagnostics line: on the audio
// thread the failure is only counted, and written on the next main-thread call.
#pragma once

#include "DiagnosticsLog.hpp"
#include "Lv2PortLayout.hpp"
#include "PluginInfo.hpp"
#include "PluginInstance.hpp"
#include "ProcessFrame.hpp"

#include <cstdint>
#include <vector>

namespace DISTRHO {

class Lv2PluginInstance {
public:
    explicit Lv2PluginInstance(double sampleRate);
    ~Lv2PluginInstance();

    Lv2PluginInstance(const Lv2PluginInstance&) = delete;
    Lv2PluginInstance& operator=(const Lv2PluginInstance&) = delete;

    void activate();
    void deactivate();

    void connectPort(uint32_t port, void* data) noexcept;
    void run(uint32_t frames) noexcept;

private:
    void readControls(bool portsMustBeConnected) noexcept;
    void writeMeters() noexcept;
    bool outputsUsable(uint32_t frames) noexcept;

    PluginInstance fPlugin;
    const Lv2PortLayout fLayout;
    // One entry per parameter: the host's buffer, and for inputs the bits last taken from it.
    std::vector<float*> fControls;
    std::vector<uint32_t> fLastControlBits;
    AudioThreadDiagnostics fAudioDiagnostics;
    // Holds the audio ports as connected: LV2 connections last until the host changes them.
    ProcessFrame fFrame;
};

} // namespace DISTRHO
