// The texts a display scale is read from: a decimal number with a point whatever the process's
// locale (hosts often switch to one with a decimal comma), and the Xft.dpi line of an X resource
// database. Pure functions; the platform queries are in WindowScale.hpp.
#pragma once

namespace DISTRHO {

// Xft.dpi / 96 from the text of an X resource database ("name:\tvalue" lines, as the server's
// RESOURCE_MANAGER property holds it); kNoScale when it names no Xft.dpi or one that gives a
// scale the editor does not take (EditorScale.hpp).
double scaleFromXResources(const char* resources) noexcept;

// The decimal number text starts with; false when it does not start with one.
bool parseDecimal(const char* text, double& value) noexcept;

} // namespace DISTRHO
