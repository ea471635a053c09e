// Text helpers at the boundary: fixed-size 8-bit and UTF-16 fields, always terminated, cut to
// fit. Only ASCII crosses into or out of the UTF-16 fields; other characters are dropped.
#pragma once

#include "Vst3Abi.hpp"

#include <cstddef>
#include <string>

namespace DISTRHO::vst3 {

// Copies at most capacity - 1 bytes and terminates.
void copyText(char* destination, size_t capacity, const char* source) noexcept;

// Copies the ASCII characters of source, at most capacity - 1 of them, and terminates.
void copyUtf16(char16* destination, size_t capacity, const char* source) noexcept;

// The ASCII characters of a terminated UTF-16 text, reading at most maxUnits units.
std::string asciiFromUtf16(const char16* source, size_t maxUnits);

} // namespace DISTRHO::vst3
