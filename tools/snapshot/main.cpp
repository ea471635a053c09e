// hollowave-snapshot: draws the editor offscreen, exactly as a host window would show it, and
// writes the frame as a PNG. Used for the README's picture and by the window tests as the
// reference a real window must match.
#include "MorvaneLayout.hpp"
#include "SnapshotOptions.hpp"
#include "UIInstance.hpp"

#include <cstdio>

namespace {

const char kUsage[] =
    "usage: hollowave-snapshot -o OUT.png [--size WxH] [--set symbol=value]... [--program N] [--hover INDEX]\n"
    "  --size WxH         window size in pixels (default 900x650)\n"
    "  --set symbol=value any parameter, meters included, as the host would deliver it\n"
    "  --program N        factory program 0 to 5, loaded before the --set values\n"
    "  --hover INDEX      parameter index of the knob under the pointer\n";

} // namespace

int main(int argc, char** argv)
{
    using namespace DISTRHO;

    hollowave::SnapshotOptions options;
    std::string error;
    if (!hollowave::parseSnapshotOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "hollowave-snapshot: %s\n%s", error.c_str(), kUsage);
        return 2;
    }

    UISetup setup;
    setup.scaleFactor = 1.0;
    UIInstance editor(setup);
    editor.setSize(options.width, options.height);
    if (options.program >= 0)
        editor.programLoaded(static_cast<uint32_t>(options.program));
    for (const hollowave::ParameterSetting& setting : options.settings)
        editor.parameterChanged(setting.index, setting.value);
    // The hover is the editor's own state; the pointer resting on the knob's centre sets it.
    if (const KnobSpec* knob = findKnob(options.hover))
        editor.motion(knob->x * options.width / kDesignWidth, knob->y * options.height / kDesignHeight);

    if (!editor.renderToPng(options.output.c_str())) {
        std::fprintf(stderr, "hollowave-snapshot: cannot write %s\n", options.output.c_str());
        return 1;
    }
    return 0;
}
