// Double-double arithmetic: a value as an unevaluated sum hi + lo of two doubles, about 106
// bits. Only IEEE double additions and multiplications in a fixed order (Dekker's product with
// Veltkamp's split, Knuth's two-sum), so the bits are the same on every platform, provided the
// compiler neither contracts a * b + c into a fused multiply-add nor reassociates: the build
// says so (-ffp-contract=off, no fast-math). For the rare careful paths of the engine's math.
#pragma once

namespace hollowave::dd {

struct Value {
    double hi;
    double lo;
};

// a + b exactly, when |a| >= |b| or a is 0.
inline Value quickSum(double a, double b) noexcept
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly.
inline Value sum(double a, double b) noexcept
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a * b exactly (barring overflow).
inline Value product(double a, double b) noexcept
{
    const double p = a * b;
    const double ca = 134217729.0 * a; // 2^27 + 1
    const double aHi = ca - (ca - a), aLo = a - aHi;
    const double cb = 134217729.0 * b;
    const double bHi = cb - (cb - b), bLo = b - bHi;
    return {p, ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo};
}

inline Value add(Value a, Value b) noexcept
{
    const Value s = sum(a.hi, b.hi);
    return quickSum(s.hi, s.lo + (a.lo + b.lo));
}

inline Value multiply(Value a, Value b) noexcept
{
    Value p = product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quickSum(p.hi, p.lo);
}

inline Value divide(Value a, Value b) noexcept
{
    const double q1 = a.hi / b.hi;
    const Value r = add(a, multiply({-q1, 0.0}, b));
    const double q2 = r.hi / b.hi;
    const Value r2 = add(r, multiply({-q2, 0.0}, b));
    return add(quickSum(q1, q2), {r2.hi / b.hi, 0.0});
}

} // namespace hollowave::dd
