// The editor, offscreen, under any sequence of what reaches it: presses, releases and motions of
// any button anywhere (outside the window too), scrolls, values from the host of any bit pattern
// for any index, programs by any number, focus changes and idles. (Drawing, a hundred times
// slower than all of that, is left to the editor's picture tests.) Whatever
// comes, what the editor sends its host must make sense to every host: each write lies in its
// parameter's range and belongs to an input parameter, happens inside a gesture of that
// parameter, and every gesture begun is ended exactly once (by the time every button is up).
#include "FuzzInput.hpp"
#include "MorvaneParameters.hpp"
#include "PluginInfo.hpp"
#include "UIInstance.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace DISTRHO;

[[noreturn]] void fault(const char* what, uint32_t index, float value)
{
    std::fprintf(stderr, "editor fault: %s (parameter %u, value %g)\n", what, index, double(value));
    std::abort();
}

// A host that holds the editor to the rules.
class CheckingHost final : public UIHost {
public:
    void editParameter(uint32_t index, bool started) override
    {
        if (index >= kInputParameterCount)
            fault("a gesture on a parameter the host cannot write", index, 0.0f);
        if (started && fOpen[index])
            fault("a gesture begun twice without its end", index, 0.0f);
        if (!started && !fOpen[index])
            fault("a gesture ended that was not begun", index, 0.0f);
        fOpen[index] = started;
    }

    void setParameterValue(uint32_t index, float value) override
    {
        if (index >= kInputParameterCount)
            fault("a write to a parameter the host cannot write", index, value);
        if (!fOpen[index])
            fault("a write outside a gesture", index, value);
        const ParameterInfo& info = kParameterTable[index];
        if (!(value >= info.minimum && value <= info.maximum))
            fault("a write outside the parameter's range", index, value);
    }

    void expectAllEnded() const
    {
        for (uint32_t i = 0; i < kInputParameterCount; ++i)
            if (fOpen[i])
                fault("a gesture never ended", i, 0.0f);
    }

private:
    bool fOpen[kInputParameterCount] = {};
};

// The input as editor events: float bit patterns and positions.
class Input : public hollowave::fuzz::FuzzInput {
public:
    using FuzzInput::FuzzInput;
    float bits() { return value<float>(); }
    // A position across the window and a margin around it, in window pixels.
    double position(uint limit) { return (double(value<uint16_t>()) / 65535.0) * (limit + 200.0) - 100.0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One editor for every input, brought back to a new
    // editor's state before each: defaults shown, no button down, the pointer away.
    static CheckingHost host;
    static UIInstance& editor = [] () -> UIInstance& {
        setenv("DPF_SCALE_FACTOR", "1", 1);
        UISetup setup;
        setup.host = &host;
        setup.scaleFactor = 1.0;
        setup.sampleRate = 48000.0;
        return *new UIInstance(setup);
    }();
    editor.setSize(kEditorBaseSize.width, kEditorBaseSize.height);
    editor.programLoaded(0);
    for (uint32_t i = 0; i < kParameterCount; ++i)
        editor.parameterChanged(i, kParameterTable[i].defaultValue);
    editor.motion(-50.0, -50.0);
    Input in(data, size);
    while (!in.empty()) {
        const uint8_t op = in.byte();
        const uint w = editor.getWidth(), h = editor.getHeight();
        switch (op % 8) {
        case 0:
        case 1: {
            const uint button = 1 + in.byte() % 5;
            const double x = in.position(w), y = in.position(h);
            editor.mouse(button, op % 8 == 0, x, y, in.byte());
            break;
        }
        case 2:
        case 3: {
            const double x = in.position(w), y = in.position(h);
            editor.motion(x, y, in.byte());
            break;
        }
        case 4: {
            const double x = in.position(w), y = in.position(h);
            const double dx = double(int8_t(in.byte())) / 16.0, dy = double(int8_t(in.byte())) / 16.0;
            editor.scroll(x, y, dx, dy, in.byte());
            break;
        }
        case 5: {
            const uint32_t index = in.byte() % (kParameterCount + 2);
            editor.parameterChanged(index, in.bits());
            break;
        }
        case 6:
            editor.programLoaded(in.byte() % (kProgramCount + 2));
            break;
        default:
            editor.focus((in.byte() & 1) != 0);
            editor.idle();
            break;
        }
    }
    // The user lets go of every button in the end.
    for (uint button = 1; button <= 5; ++button)
        editor.mouse(button, false, 0.0, 0.0);
    host.expectAllEnded();
    return 0;
}
