// The picture a VST3 editor must show: the product's editor drawn offscreen, fed exactly the
// values the module's controller sent to its editor, in the order it sent them.
#pragma once

#include "Vst3EditorHost.hpp"

#include "UIInstance.hpp"

#include <cmath>
#include <vector>

namespace vst3host {

inline const DGL::RasterImage& offscreenRender(DISTRHO::UIInstance& editor, const std::vector<SentMessage>& log)
{
    for (const SentMessage& m : toEditor(log)) {
        if (m.id != "parameter-set")
            continue;
        if (m.rindex >= 3)
            editor.parameterChanged(uint32_t(m.rindex - 3), float(m.value));
        else if (m.rindex == 2)
            editor.programLoaded(uint32_t(std::lround(m.value)));
        else if (m.rindex == 1)
            editor.setSampleRate(m.value);
    }
    return editor.render();
}

} // namespace vst3host
