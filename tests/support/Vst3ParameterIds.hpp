// The VST3 parameter ids our module gives, for test hosts that address parameters by id: the
// host's buffer size, sample rate and program come first, then the plug-in's parameters in the
// order of kParameterTable. Only arithmetic; any thread may use it.
#pragma once

#include <cstdint>

namespace hollowave::testsupport {

constexpr uint32_t kVst3BufferSizeId = 0;
constexpr uint32_t kVst3SampleRateId = 1;
constexpr uint32_t kVst3ProgramId = 2;

// The id of the plug-in parameter at `index` (a DISTRHO::ParameterIndex).
constexpr uint32_t vst3Id(uint32_t index) noexcept { return 3 + index; }

} // namespace hollowave::testsupport
