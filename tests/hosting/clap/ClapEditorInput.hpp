// Pointer input to a CLAP editor and what reaches the host from it, on any platform: where a
// point of the editor's design space lies in its window at the opening size, and the gestures
// and parameter values of the plug-in's output events.
#pragma once

#include "ClapTestHost.hpp"

#include "EditorSize.hpp"
#include "MorvaneLayout.hpp"

#include <cmath>
#include <vector>

namespace hollowave::testhost::gui {

inline int editorPixel(float designUnits)
{
    const double scale = double(DISTRHO::kEditorBaseSize.width) / double(DISTRHO::kDesignWidth);
    return int(std::lround(designUnits * scale));
}

struct Gesture {
    uint16_t type;
    clap_id id;
    double value;
};

// Gesture begins (7) and ends (8) and the values (5) of the editable parameters, in order.
inline std::vector<Gesture> gesturesOf(const OutputEvents& out)
{
    std::vector<Gesture> gestures;
    for (uint32_t i = 0; i < out.count(); ++i) {
        const clap_event_header_t& h = out.at(i);
        if (h.type == 5) {
            const auto& e = out.paramValueAt(i);
            if (e.param_id < 19)
                gestures.push_back({h.type, e.param_id, e.value});
        } else if (h.type == 7 || h.type == 8) {
            gestures.push_back({h.type, reinterpret_cast<const clap_event_param_gesture_t&>(h).param_id, 0.0});
        }
    }
    return gestures;
}

} // namespace hollowave::testhost::gui
