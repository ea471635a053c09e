#include "Lv2PluginInstance.hpp"

#include <cmath>
#include <cstring>

namespace DISTRHO {

namespace {

uint32_t bitsOf(float value) noexcept
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

Lv2PluginInstance::Lv2PluginInstance(double sampleRate)
    : fPlugin(), fLayout(fPlugin.description()), fControls(fPlugin.parameterCount(), nullptr),
      fLastControlBits(fPlugin.parameterCount(), 0), fFrame(fPlugin, fAudioDiagnostics)
{
    static_assert(DISTRHO_PLUGIN_NUM_INPUTS > 0 && DISTRHO_PLUGIN_NUM_OUTPUTS > 0, "an effect has audio both ways");
    // The engine runs at its fallback rate then; the host still gets a working instance.
    if (!(std::isfinite(sampleRate) && sampleRate > 0.0))
        DiagnosticsLog::line("check failed: \"sample rate > 0\" (the host gave %g Hz)", sampleRate);
    fPlugin.setSampleRate(sampleRate);
    // The store starts at the defaults, so a port that holds its default changes nothing.
    for (uint32_t i = 0; i < fPlugin.parameterCount(); ++i)
        fLastControlBits[i] = bitsOf(fPlugin.getParameterValue(i));
}

Lv2PluginInstance::~Lv2PluginInstance()
{
    fAudioDiagnostics.flush();
}

// Values a host set before activating (lv2apply's, a restored session's) start the engine, as
// settings applied before activation do in the other formats; the engine then has nothing to
// glide from. Ports may still be unconnected here: that is only a failure once run() comes.
void Lv2PluginInstance::activate()
{
    readControls(false);
    fAudioDiagnostics.flush();
    fPlugin.activate();
}

void Lv2PluginInstance::deactivate()
{
    fPlugin.deactivate();
    fAudioDiagnostics.flush();
}

void Lv2PluginInstance::connectPort(uint32_t port, void* data) noexcept
{
    if (port >= fLayout.count()) {
        fAudioDiagnostics.noteFailedCheck("port index < port count");
        return;
    }
    const Lv2Port& p = fLayout.port(port);
    switch (p.kind) {
    case Lv2PortKind::kAudioInput:
        fFrame.connectInput(p.source, static_cast<const float*>(data));
        break;
    case Lv2PortKind::kAudioOutput:
        fFrame.connectOutput(p.source, static_cast<float*>(data));
        break;
    case Lv2PortKind::kControlInput:
        fControls[p.source] = static_cast<float*>(data);
        break;
    case Lv2PortKind::kControlOutput:
        fControls[p.source] = static_cast<float*>(data);
        // A meter holds its last value from the moment it is connected: hosts that show output
        // ports before the first block (Qtractor's editor feed) read -90 dB, not their own 0.
        if (data != nullptr)
            *static_cast<float*>(data) = fPlugin.getParameterValue(p.source);
        break;
    }
}

// Only a port whose bits changed since the last run is written into the store: a value costs one
// comparison while it stands still, and a bad one is counted once per change, not once per block.
void Lv2PluginInstance::readControls(bool portsMustBeConnected) noexcept
{
    const std::vector<Parameter>& parameters = fPlugin.description().parameters;
    for (uint32_t i = 0; i < fControls.size(); ++i) {
        const Parameter& parameter = parameters[i];
        if ((parameter.hints & kParameterIsOutput) != 0)
            continue;
        const float* port = fControls[i];
        if (port == nullptr) {
            if (portsMustBeConnected)
                fAudioDiagnostics.noteFailedCheck("control input ports connected");
            continue;
        }
        const float value = *port;
        const uint32_t bits = bitsOf(value);
        if (bits == fLastControlBits[i])
            continue;
        fLastControlBits[i] = bits;
        if (!std::isfinite(value)) {
            fAudioDiagnostics.noteFailedCheck("control input values are finite");
            continue;
        }
        if (value < parameter.ranges.min || value > parameter.ranges.max)
            fAudioDiagnostics.noteFailedCheck("control input values within their ranges");
        fPlugin.setParameterValue(i, value);
    }
}

// Every meter is written after every block, changed or not: a port holds its value, whoever
// last wrote into the host's buffer.
void Lv2PluginInstance::writeMeters() noexcept
{
    fFrame.forEachMeter([this](uint32_t index, float value) {
        if (fControls[index] != nullptr)
            *fControls[index] = value;
        else
            fAudioDiagnostics.noteFailedCheck("control output ports connected");
    });
}

// Without every output there is nowhere to put the block: the outputs that are there get
// silence, rather than the frame's scratch buffer taking the missing one's channel.
bool Lv2PluginInstance::outputsUsable(uint32_t frames) noexcept
{
    if (fFrame.outputsComplete())
        return true;
    fAudioDiagnostics.noteFailedCheck("audio output ports connected");
    for (uint32_t port = 0; port < fFrame.outputCount(); ++port)
        if (float* output = fFrame.output(port))
            std::memset(output, 0, sizeof(float) * frames);
    return false;
}

void Lv2PluginInstance::run(uint32_t frames) noexcept
{
    readControls(true);
    if (frames == 0)
        return;
    if (!outputsUsable(frames))
        return;
    // The frame reads an unconnected input as silence; the host still broke a rule.
    if (!fFrame.inputsComplete())
        fAudioDiagnostics.noteFailedCheck("audio input ports connected");
    fFrame.run(frames);
    writeMeters();
}

} // namespace DISTRHO
