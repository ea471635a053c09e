// The editor's sizes and the one rule that fits a proposed size to its constraints. The product
// declares its base and minimum sizes in PluginInfo.hpp; the editor, its windows and both format
// wrappers read them here, so a host asking before the editor exists gets the same answer as
// the editor itself gives later.
//
// Pure functions of their arguments; any thread.
#pragma once

#include "PluginInfo.hpp"

#include <cstdint>

namespace DISTRHO {

struct EditorSize {
    uint32_t width;
    uint32_t height;
};

constexpr EditorSize kEditorBaseSize{DISTRHO_UI_DEFAULT_WIDTH, DISTRHO_UI_DEFAULT_HEIGHT};
constexpr EditorSize kEditorMinimumSize{DISTRHO_UI_MINIMUM_WIDTH, DISTRHO_UI_MINIMUM_HEIGHT};
constexpr bool kEditorIsResizable = DISTRHO_UI_USER_RESIZABLE != 0;

// Each side times the scale, truncated; a scale the editor does not take (EditorScale.hpp)
// counts as 1.
EditorSize scaledEditorSize(EditorSize size, double scaleFactor) noexcept;

struct SizeConstraints {
    uint32_t minimumWidth = 0;
    uint32_t minimumHeight = 0;
    bool keepAspectRatio = false;  // the minimum's width : height
};

// The product's own constraints at a scale: the scaled minimum, its ratio kept when resizable.
SizeConstraints editorSizeConstraints(double scaleFactor) noexcept;

// Fits a proposal: a zero side counts as 1; with the ratio kept and a proposal whose ratio
// differs from the minimum's by at least the double epsilon, a taller proposal gets the height
// round(width / ratio) and a wider one the width round(ratio * height); then each side is raised
// to at least the minimum. Without a minimum only the zero sides change.
EditorSize constrainSize(EditorSize proposal, const SizeConstraints& constraints) noexcept;

} // namespace DISTRHO
