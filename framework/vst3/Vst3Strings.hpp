// Filling the fixed-size text fields of the boundary: always terminated, cut to fit. Only ASCII
// goes into the UTF-16 fields; other characters are dropped (the shared parameter mapping reads
// the host's UTF-16 texts back the same way).
#pragma once

#include "Vst3Abi.hpp"

#include <cstddef>

namespace DISTRHO::vst3 {

// Copies at most capacity - 1 bytes and terminates.
void copyText(char* destination, size_t capacity, const char* source) noexcept;

// Copies the ASCII characters of source, at most capacity - 1 of them, and terminates.
void copyUtf16(char16* destination, size_t capacity, const char* source) noexcept;

} // namespace DISTRHO::vst3
