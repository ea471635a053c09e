// The number conversions that parameter texts and the saved state share: whole numbers with
// halves away from zero, tolerant reading of a text's leading number, and narrowing to float.
// Reading never fails: what is not a number reads as 0, so a damaged text still yields a value
// that the parameter store can clamp.
//
// Left to the caller: the locale of parseDecimalReal, which reads in the calling thread's numeric
// locale (host-facing texts). Texts that must read the same on every machine (the saved state)
// use the C-locale forms below, which never consult a locale: switching the locale per thread is
// not something every C runtime can do (wine's msvcrt cannot), and switching the whole process
// would disturb the host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DISTRHO {

// Nearest whole number, halves away from zero, limited to the int32 range; NaN gives 0.
int32_t roundHalfAway(double value) noexcept;

// Leading blanks, an optional sign, then decimal digits; whatever follows is ignored, no digits
// read as 0, and a number beyond the int32 range reads as the nearest end of it.
int32_t parseDecimalInteger(const char* text) noexcept;

// The leading decimal number of the text (blanks skipped), or 0 when it does not begin with one;
// always finite: "nan", "inf" and a number beyond double's range read as 0 too.
double parseDecimalReal(const char* text) noexcept;

// The text of "%.<digits>g" (12 digits unless told) in the C locale ('.' as the decimal point,
// no grouping), whatever the locale; returns the text's length (cut to fit, always terminated).
size_t printCReal(double value, char* text, size_t size, int digits = 12) noexcept;

// The leading decimal number of the text as the C locale reads it (blanks and one sign allowed,
// "inf" and "nan" too), or 0 when it does not begin with one; never consults a locale.
double parseCReal(const char* text) noexcept;

// The float nearest to `value`; a magnitude beyond float's range becomes an infinity (which the
// parameter store ignores) rather than undefined behaviour.
float narrowToFloat(double value) noexcept;

} // namespace DISTRHO
