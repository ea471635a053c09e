// The one table of parameters and factory programs, read alike by the plug-in, the editor, the
// wrappers and the tests. Nothing here holds state.
#pragma once

#include <cmath>
#include <cstdint>

namespace DISTRHO {

struct ParameterInfo {
    const char* name;
    const char* symbol;
    const char* unit;
    float minimum;
    float maximum;
    float defaultValue;
};

enum ParameterIndex : uint32_t {
    kFrequency = 0,
    kWidth,
    kThreshold,
    kRatio,
    kDepth,
    kAttack,
    kHold,
    kRelease,
    kKeyFrequency,
    kKeyWidth,
    kSource,
    kKeyFilter,
    kMode,
    kMonitor,
    kMix,
    kOutput,
    kBypass,
    kKeyGain,
    kLink,
    kInPeak,
    kOutPeak,
    kKeyPeak,
    kReduction,
};

constexpr uint32_t kParameterCount = 23;
constexpr uint32_t kInputParameterCount = 19;

// 0.3f is the float nearest to 0.3, as the lower bounds of width, attack and key_width ask.
constexpr ParameterInfo kParameterTable[kParameterCount] = {
    {"Frecuencia", "frequency", "Hz", 30.0f, 12000.0f, 80.0f},
    {"Anchura", "width", "oct", 0.3f, 4.0f, 2.5f},
    {"Umbral", "threshold", "dB", -60.0f, 0.0f, -28.0f},
    {"Ratio", "ratio", ":1", 1.0f, 12.0f, 4.0f},
    {"Reduccion maxima", "depth", "dB", 0.0f, 18.0f, 6.0f},
    {"Ataque", "attack", "ms", 0.3f, 100.0f, 2.0f},
    {"Mantener", "hold", "ms", 0.0f, 250.0f, 25.0f},
    {"Recuperacion", "release", "ms", 10.0f, 1500.0f, 140.0f},
    {"Detector frecuencia", "key_frequency", "Hz", 30.0f, 12000.0f, 80.0f},
    {"Detector anchura", "key_width", "oct", 0.3f, 4.0f, 2.5f},
    {"Fuente", "source", "", 0.0f, 1.0f, 0.0f},
    {"Filtrar detector", "key_filter", "", 0.0f, 1.0f, 1.0f},
    {"Alcance", "mode", "", 0.0f, 1.0f, 0.0f},
    {"Escucha", "monitor", "", 0.0f, 2.0f, 0.0f},
    {"Original / efecto", "mix", "%", 0.0f, 100.0f, 100.0f},
    {"Salida", "output", "dB", -18.0f, 6.0f, 0.0f},
    {"Bypass", "bypass", "", 0.0f, 1.0f, 0.0f},
    {"Ganancia detector", "key_gain", "dB", -24.0f, 24.0f, 0.0f},
    {"Vincular detector", "link", "", 0.0f, 1.0f, 1.0f},
    {"Entrada pico", "in_peak", "dB", -90.0f, 24.0f, -90.0f},
    {"Salida pico", "out_peak", "dB", -90.0f, 24.0f, -90.0f},
    {"Sidechain pico", "key_peak", "dB", -90.0f, 24.0f, -90.0f},
    {"Reduccion", "reduction", "dB", 0.0f, 18.0f, 0.0f},
};

// The six switches hold whole numbers only; bypass is the boolean one, the others are integers.
constexpr bool isSwitchParameter(uint32_t index) noexcept
{
    return index == kSource || index == kKeyFilter || index == kMode || index == kMonitor ||
           index == kBypass || index == kLink;
}

constexpr bool isMeterParameter(uint32_t index) noexcept
{
    return index >= kInputParameterCount && index < kParameterCount;
}

// Limits a finite value to its row's range and rounds a switch to the nearest whole number,
// halfway cases away from zero. Expects a finite value and an index below kInputParameterCount.
inline float clampParameter(uint32_t index, float value) noexcept
{
    const ParameterInfo& info = kParameterTable[index];
    if (value > info.maximum)
        value = info.maximum;
    if (value < info.minimum)
        value = info.minimum;
    if (isSwitchParameter(index))
        value = std::round(value);
    return value;
}

// Digits after the point of each knob's value text; the unit stands in the caption instead.
constexpr int knobDecimals(uint32_t index) noexcept
{
    return index == kWidth || index == kRatio || index == kAttack || index == kKeyWidth || index == kOutput ? 1 : 0;
}

// A finite value as its knob shows it: limited to its range, then rounded to the knob's digits.
// Every bound of the table has at most those digits, so the rounding never leaves the range.
inline float roundAsShown(uint32_t index, float value) noexcept
{
    const double scale = knobDecimals(index) == 1 ? 10.0 : 1.0;
    return clampParameter(index, float(std::round(double(clampParameter(index, value)) * scale) / scale));
}

constexpr uint32_t kProgramCount = 6;

constexpr const char* kProgramNames[kProgramCount] = {
    "01 - Kick / 808",
    "02 - Voz / instrumental",
    "03 - Snare / instrumentos",
    "04 - Bombeo de banda completa",
    "05 - Separacion suave",
    "06 - Inicio neutro",
};

// One row per program, values in parameter-index order 0 to 18.
constexpr float kFactoryPrograms[kProgramCount][kInputParameterCount] = {
    // freq   width  thr     ratio depth att    hold   rel     kfreq   kwidth src kf  mode mon mix     out  byp kgain link
    {80.0f, 2.5f, -28.0f, 4.0f, 6.0f, 2.0f, 25.0f, 140.0f, 80.0f, 2.5f, 0, 1, 0, 0, 100.0f, 0, 0, 0, 1},
    {2400.0f, 2.5f, -28.0f, 3.0f, 4.0f, 12.0f, 45.0f, 230.0f, 2400.0f, 2.5f, 0, 1, 0, 0, 100.0f, 0, 0, 0, 1},
    {1800.0f, 1.6f, -26.0f, 4.0f, 5.0f, 2.0f, 25.0f, 130.0f, 1800.0f, 1.6f, 0, 1, 0, 0, 100.0f, 0, 0, 0, 1},
    {100.0f, 2.0f, -30.0f, 6.0f, 8.0f, 2.0f, 30.0f, 220.0f, 100.0f, 2.0f, 0, 0, 1, 0, 100.0f, 0, 0, 0, 1},
    {1200.0f, 3.0f, -30.0f, 2.0f, 3.0f, 18.0f, 50.0f, 280.0f, 1200.0f, 3.0f, 0, 1, 0, 0, 100.0f, 0, 0, 0, 1},
    {100.0f, 2.0f, -24.0f, 4.0f, 0.0f, 5.0f, 20.0f, 160.0f, 100.0f, 2.0f, 0, 1, 0, 0, 100.0f, 0, 0, 0, 1},
};

} // namespace DISTRHO
