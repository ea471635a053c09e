// Every text of the editor that depends on a value: button labels and their highlighting, the
// readout status, the detector meter's caption, the help line, and number formatting into fixed
// buffers. Pure functions of the value array, so a frame allocates nothing and tests need no
// canvas.
#pragma once

#include "MorvaneLayout.hpp"

#include <charconv>
#include <cstddef>
#include <cstring>

namespace DISTRHO {

constexpr size_t kKnobTextSize = 40;
constexpr size_t kMeterTextSize = 32;

struct ButtonLabel {
    const char* text;
    bool highlighted;
};

// The highlight marks the processing state: active, sidechain source, filtered and linked detector,
// selective zone, any listening mode but normal. A switch value of exactly 0.5, which only a host
// can send, falls on the not-greater side and stays plain.
inline ButtonLabel buttonLabel(ButtonId button, const float* values, int32_t program) noexcept
{
    switch (button) {
    case kButtonProgram:
        return {kProgramNames[program], false};
    case kButtonBypass:
        return {values[kBypass] > 0.5f ? "BYPASS / ORIGINAL" : "ACTIVO", values[kBypass] < 0.5f};
    case kButtonSource:
        return {values[kSource] > 0.5f ? "FUENTE: INTERNA" : "FUENTE: SIDECHAIN", values[kSource] < 0.5f};
    case kButtonKeyFilter:
        return {values[kKeyFilter] > 0.5f ? "DETECTOR: FILTRADO" : "DETECTOR: COMPLETO",
                values[kKeyFilter] > 0.5f};
    case kButtonLink:
        return {values[kLink] > 0.5f ? "DETECTOR VINCULADO" : "DETECTOR LIBRE", values[kLink] > 0.5f};
    case kButtonMode:
        return {values[kMode] > 0.5f ? "BANDA COMPLETA" : "ZONA SELECTIVA", values[kMode] < 0.5f};
    case kButtonMonitor:
    case kButtonCount:
        break;
    }
    const float monitor = values[kMonitor];
    const char* text = monitor < 0.5f   ? "ESCUCHA: NORMAL"
                       : monitor < 1.5f ? "ESCUCHA: SIDECHAIN"
                                        : "ESCUCHA: LO QUITADO";
    return {text, monitor > 0.5f};
}

// -80 dB is where a sidechain counts as heard; exactly -80 still waits.
constexpr float kControlHeardDb = -80.0f;

inline const char* readoutStatusText(const float* values) noexcept
{
    return values[kKeyPeak] > kControlHeardDb ? "CONTROL RECIBIDO" : "ESPERANDO CONTROL";
}

inline const char* detectorMeterCaption(const float* values) noexcept
{
    return values[kSource] > 0.5f ? "CONTROL INTERNO" : "SIDECHAIN";
}

// Knobs with their own advice name it; the rest share the general line, which turns into a warning
// while the sidechain is the source and nothing has reached the detector.
inline const char* helpLineText(int32_t hoverIndex, const float* values) noexcept
{
    switch (hoverIndex) {
    case kFrequency:
        return "ZONA: centro de frecuencias que se reduce. Modo banda completa baja toda la pista.";
    case kWidth:
        return "ANCHURA: amplitud de la zona en octavas. La EQ es de fase minima.";
    case kThreshold:
        return "UMBRAL: nivel del detector a partir del cual crea espacio. Mas bajo: actua mas.";
    case kDepth:
        return "MAXIMO: limite de reduccion en dB. Empieza con 3 a 6 dB y compara.";
    case kRelease:
        return "RECUPERACION: tiempo para devolver el espacio tras el golpe o frase. No sincroniza al tempo.";
    case kKeyFrequency:
    case kKeyWidth:
        return "DETECTOR: estos controles se usan al desactivar VINCULADO; requieren detector FILTRADO.";
    case kMonitor:
        // No knob sets this hover, so only an editor that lets the monitor button set it shows it.
        return "ESCUCHA: normal, senal de control o diferencia quitada. Vuelve a NORMAL al exportar.";
    case kMix:
        return "EFECTO: mezcla gradual del original y el procesamiento. No afecta las escuchas de diagnostico.";
    default:
        break;
    }
    if (values[kSource] < 0.5f && values[kKeyPeak] < kControlHeardDb)
        return "Sin senal sidechain audible: revisa el envio externo en tu DAW. No se reduce sin control.";
    return "Inserta en la pista que cede espacio y envia la pista protagonista al sidechain.";
}

// Fixed-point text of a value, as printf's "%.Nf" gives it in the C locale, plus a suffix, cut to
// fit the buffer as snprintf would. Hosts often switch the process to a locale with a decimal
// comma; the editor's numbers must not follow it.
inline void formatFixed(char* out, size_t size, float value, int decimals, const char* suffix) noexcept
{
    // The longest float in fixed notation: sign, 39 digits, point, one decimal.
    char scratch[64];
    const auto result =
        std::to_chars(scratch, scratch + sizeof(scratch) - 16, static_cast<double>(value),
                      std::chars_format::fixed, decimals);
    char* end = result.ec == std::errc() ? result.ptr : scratch;
    const size_t suffixLength = std::strlen(suffix);
    std::memcpy(end, suffix, suffixLength < 15 ? suffixLength : 15);
    end += suffixLength < 15 ? suffixLength : 15;
    size_t length = static_cast<size_t>(end - scratch);
    if (length > size - 1)
        length = size - 1;
    std::memcpy(out, scratch, length);
    out[length] = '\0';
}

// A meter's value and the large readout: "%.1f dB" into a buffer of kMeterTextSize.
inline void formatDecibels(char (&out)[kMeterTextSize], float valueDb) noexcept
{
    formatFixed(out, sizeof(out), valueDb, 1, " dB");
}

} // namespace DISTRHO
