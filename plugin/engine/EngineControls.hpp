// The engine's controls by name: which controls there are, in which order the processing frame
// writes them, and the values the engine starts with. Standard library only, so the engine can
// include it; the plug-in checks at compile time that these names, this count and these
// defaults are those of its parameter table (MorvaneControls.hpp), so a control can no longer
// be routed into another's slot unnoticed.
//
// The snapshot stays a plain row of floats in parameter order (the frame copies it slot by
// slot); the engine, the tests and the benchmarks read and write it by name.
#pragma once

#include <cstdint>

namespace hollowave {

enum class Control : uint32_t {
    frequency,
    width,
    threshold,
    ratio,
    depth,
    attack,
    hold,
    release,
    keyFrequency,
    keyWidth,
    source,
    keyFilter,
    mode,
    monitor,
    mix,
    output,
    bypass,
    keyGain,
    link,
};

constexpr uint32_t kControlCount = 19;

struct ControlInfo {
    Control control;
    const char* symbol;  // as saved in a project and listed to hosts
    float defaultValue;  // the engine's value until the frame writes the first snapshot
};

// One row per control, in snapshot order.
constexpr ControlInfo kEngineControls[kControlCount] = {
    {Control::frequency, "frequency", 80.0f},
    {Control::width, "width", 2.5f},
    {Control::threshold, "threshold", -28.0f},
    {Control::ratio, "ratio", 4.0f},
    {Control::depth, "depth", 6.0f},
    {Control::attack, "attack", 2.0f},
    {Control::hold, "hold", 25.0f},
    {Control::release, "release", 140.0f},
    {Control::keyFrequency, "key_frequency", 80.0f},
    {Control::keyWidth, "key_width", 2.5f},
    {Control::source, "source", 0.0f},
    {Control::keyFilter, "key_filter", 1.0f},
    {Control::mode, "mode", 0.0f},
    {Control::monitor, "monitor", 0.0f},
    {Control::mix, "mix", 100.0f},
    {Control::output, "output", 0.0f},
    {Control::bypass, "bypass", 0.0f},
    {Control::keyGain, "key_gain", 0.0f},
    {Control::link, "link", 1.0f},
};

constexpr bool sameText(const char* a, const char* b) noexcept
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Every row sits at the index of its own name.
constexpr bool controlRowsInOrder() noexcept
{
    for (uint32_t i = 0; i < kControlCount; ++i)
        if (uint32_t(kEngineControls[i].control) != i)
            return false;
    return uint32_t(Control::link) + 1 == kControlCount;
}
static_assert(controlRowsInOrder(), "kEngineControls must list every control once, in enum order");

// The control snapshot: one float per control, in snapshot order. Read and written by name
// (`controls[Control::mix]`) or, by the frame's copy loop, by slot.
struct EngineControls {
    float values[kControlCount];

    constexpr EngineControls() noexcept : values{}
    {
        for (uint32_t i = 0; i < kControlCount; ++i)
            values[i] = kEngineControls[i].defaultValue;
    }

    constexpr float& operator[](Control c) noexcept { return values[uint32_t(c)]; }
    constexpr float operator[](Control c) const noexcept { return values[uint32_t(c)]; }
    constexpr float& operator[](uint32_t slot) noexcept { return values[slot]; }
    constexpr float operator[](uint32_t slot) const noexcept { return values[slot]; }

    // Switches are whole numbers; these say what the engine reads from them.
    constexpr bool on(Control c) const noexcept { return (*this)[c] > 0.5f; }
};

} // namespace hollowave
