// Where the parameter table meets the engine's named controls. Both list the same controls in
// the same order with the same defaults, and the build stops here when they do not: the
// frame copies the store into the engine slot by slot, so a row inserted or moved on one side
// only would otherwise route one control into another's slot without a sound of complaint.
//
// Also the factory programs as engine control sets, for whoever drives the engine directly
// (tests, benchmarks, tools): "program N plus these changes".
#pragma once

#include "MorvaneParameters.hpp"
#include "engine/EngineControls.hpp"

#include <initializer_list>

namespace DISTRHO {

constexpr bool engineControlsMatchParameterTable() noexcept
{
    for (uint32_t i = 0; i < hollowave::kControlCount; ++i) {
        if (!hollowave::sameText(hollowave::kEngineControls[i].symbol, kParameterTable[i].symbol))
            return false;
        if (hollowave::kEngineControls[i].defaultValue != kParameterTable[i].defaultValue)
            return false;
    }
    return true;
}

static_assert(hollowave::kControlCount == kInputParameterCount,
              "the engine has one control per input parameter");
static_assert(engineControlsMatchParameterTable(),
              "the engine's controls and kParameterTable disagree on a symbol or a default");

struct ControlChange {
    hollowave::Control control;
    float value;
};

// Factory program `program` (0 to kProgramCount - 1) with `changes` applied over it.
inline hollowave::EngineControls programControls(uint32_t program, std::initializer_list<ControlChange> changes = {})
{
    hollowave::EngineControls controls;
    for (uint32_t i = 0; i < kInputParameterCount; ++i)
        controls[i] = kFactoryPrograms[program][i];
    for (const ControlChange& change : changes)
        controls[change.control] = change.value;
    return controls;
}

} // namespace DISTRHO
