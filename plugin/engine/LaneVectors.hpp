// Two doubles side by side (`Pair`: left and right channel, or one filter pair's two sections)
// and four floats side by side (`Quad`: four input samples), with the few operations the
// engine needs. Each lane computes exactly what the scalar expression would: IEEE operations
// lane by lane, no contraction, no reassociation, so a lane's bits never depend on which
// implementation ran.
//
// Where the compiler targets SSE2 the types are the compiler's 16-byte vectors and a lane-wise
// operation is one instruction. Everywhere else (another architecture, or a build that defines
// HOLLOWAVE_PORTABLE_LANES to test this path) they are plain arrays of standard C++, slower
// but bit for bit the same.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(HOLLOWAVE_PORTABLE_LANES)
#define HOLLOWAVE_SSE2_LANES 1
#include <emmintrin.h>
#else
#define HOLLOWAVE_SSE2_LANES 0
#endif

namespace hollowave::lanes {

#if HOLLOWAVE_SSE2_LANES

typedef double Pair __attribute__((vector_size(16)));
typedef int64_t PairMask __attribute__((vector_size(16)));
typedef float Quad __attribute__((vector_size(16)));
typedef int32_t QuadMask __attribute__((vector_size(16)));

constexpr const char* kLaneKind = "sse2";

// True when the mask is set in either lane (one instruction, no branch per lane).
inline bool anyLane(PairMask mask) noexcept { return _mm_movemask_pd(__m128d(mask)) != 0; }

inline Pair select(PairMask mask, Pair ifSet, Pair ifClear) noexcept
{
    return Pair(((PairMask)ifSet & mask) | ((PairMask)ifClear & ~mask));
}

inline Pair absolute(Pair v) noexcept { return Pair((PairMask)v & PairMask{INT64_MAX, INT64_MAX}); }

// value > peak ? value : peak, lane by lane: a NaN value keeps the peak.
inline Pair raisePeak(Pair peak, Pair value) noexcept { return Pair(_mm_max_pd(__m128d(value), __m128d(peak))); }

inline Quad loadQuad(const float* from) noexcept
{
    Quad v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

inline void storeQuad(float* to, Quad v) noexcept { std::memcpy(to, &v, sizeof v); }

inline Quad broadcast(float value) noexcept { return Quad{value, value, value, value}; }

inline Quad absolute(Quad v) noexcept { return Quad((QuadMask)v & QuadMask{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}); }

// Infinity and NaN read as +0; the rest is limited to +-limit.
inline Quad finiteWithin(Quad v, float limit) noexcept
{
    v = Quad((QuadMask)v & (absolute(v) <= broadcast(3.40282347e38f))); // false for infinity and NaN
    // minps gives v < limit ? v : limit, maxps v > -limit ? v : -limit: with no NaN left, the
    // plain clamp, zeros keeping their sign.
    v = Quad(_mm_min_ps(__m128(v), __m128(broadcast(limit))));
    return Quad(_mm_max_ps(__m128(v), __m128(broadcast(-limit))));
}

inline Quad raisePeak(Quad peak, Quad value) noexcept { return Quad(_mm_max_ps(__m128(peak), __m128(value))); }

inline QuadMask bitsOf(Quad v) noexcept { return (QuadMask)v; }

// All bits set in the lanes that hold +0 or -0.
inline QuadMask isZero(Quad v) noexcept { return v == broadcast(0.0f); }

// {double(*left), double(*right)}: widening is exact.
inline Pair loadPair(const float* left, const float* right) noexcept
{
    return Pair(_mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(left), _mm_load_ss(right))));
}

// *left = float(v[0]), *right = float(v[1]): both narrowed at once, rounded as float() rounds.
inline void storePair(float* left, float* right, Pair v) noexcept
{
    const __m128 narrow = _mm_cvtpd_ps(__m128d(v));
    _mm_store_ss(left, narrow);
    _mm_store_ss(right, _mm_shuffle_ps(narrow, narrow, 1));
}

// Four doubles: two pairs side by side, one 32-byte vector where the code is built for AVX and
// two 16-byte halves otherwise. They pass only between inline functions, never between code
// built with and without AVX, so the compiler's note on their calling convention does not
// apply: it is silenced here, in FilterPair.hpp and in the engine's own build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double Four __attribute__((vector_size(32)));
typedef int64_t FourMask __attribute__((vector_size(32)));

inline Four join(Pair low, Pair high) noexcept { return __builtin_shufflevector(low, high, 0, 1, 2, 3); }
inline Pair lowHalf(Four v) noexcept { return __builtin_shufflevector(v, v, 0, 1); }
inline Pair highHalf(Four v) noexcept { return __builtin_shufflevector(v, v, 2, 3); }

inline bool anyLane(FourMask mask) noexcept
{
    return anyLane(PairMask(__builtin_shufflevector(mask, mask, 0, 1) | __builtin_shufflevector(mask, mask, 2, 3)));
}

inline Four select(FourMask mask, Four ifSet, Four ifClear) noexcept
{
    return Four(((FourMask)ifSet & mask) | ((FourMask)ifClear & ~mask));
}

inline Four absolute(Four v) noexcept { return Four((FourMask)v & FourMask{INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX}); }
#pragma GCC diagnostic pop

#else // portable

struct PairMask {
    bool lane[2];
    PairMask operator|(PairMask o) const noexcept { return {{lane[0] || o.lane[0], lane[1] || o.lane[1]}}; }
    PairMask operator&(PairMask o) const noexcept { return {{lane[0] && o.lane[0], lane[1] && o.lane[1]}}; }
};

struct Pair {
    double lane[2];
    double& operator[](int i) noexcept { return lane[i]; }
    double operator[](int i) const noexcept { return lane[i]; }
};

#define HOLLOWAVE_PAIR_ARITHMETIC(op)                                                                  \
    inline Pair operator op(Pair a, Pair b) noexcept { return {{a[0] op b[0], a[1] op b[1]}}; }        \
    inline Pair operator op(double a, Pair b) noexcept { return {{a op b[0], a op b[1]}}; }            \
    inline Pair operator op(Pair a, double b) noexcept { return {{a[0] op b, a[1] op b}}; }
HOLLOWAVE_PAIR_ARITHMETIC(+)
HOLLOWAVE_PAIR_ARITHMETIC(-)
HOLLOWAVE_PAIR_ARITHMETIC(*)
#undef HOLLOWAVE_PAIR_ARITHMETIC

#define HOLLOWAVE_PAIR_COMPARISON(op)                                                                  \
    inline PairMask operator op(Pair a, Pair b) noexcept { return {{a[0] op b[0], a[1] op b[1]}}; }
HOLLOWAVE_PAIR_COMPARISON(==)
HOLLOWAVE_PAIR_COMPARISON(!=)
HOLLOWAVE_PAIR_COMPARISON(<)
#undef HOLLOWAVE_PAIR_COMPARISON

constexpr const char* kLaneKind = "portable";

inline bool anyLane(PairMask mask) noexcept { return mask.lane[0] || mask.lane[1]; }

inline Pair select(PairMask mask, Pair ifSet, Pair ifClear) noexcept
{
    return {{mask.lane[0] ? ifSet[0] : ifClear[0], mask.lane[1] ? ifSet[1] : ifClear[1]}};
}

inline Pair absolute(Pair v) noexcept { return {{std::fabs(v[0]), std::fabs(v[1])}}; }

inline Pair raisePeak(Pair peak, Pair value) noexcept
{
    return {{value[0] > peak[0] ? value[0] : peak[0], value[1] > peak[1] ? value[1] : peak[1]}};
}

struct Quad {
    float lane[4];
    float operator[](int i) const noexcept { return lane[i]; }
};

struct QuadMask {
    uint32_t lane[4];
    uint32_t operator[](int i) const noexcept { return lane[i]; }
    QuadMask& operator|=(QuadMask o) noexcept
    {
        for (int i = 0; i < 4; ++i)
            lane[i] |= o.lane[i];
        return *this;
    }
};

inline Quad loadQuad(const float* from) noexcept
{
    Quad v;
    std::memcpy(v.lane, from, sizeof v.lane);
    return v;
}

inline void storeQuad(float* to, Quad v) noexcept { std::memcpy(to, v.lane, sizeof v.lane); }

inline Quad broadcast(float value) noexcept { return {{value, value, value, value}}; }

inline Quad absolute(Quad v) noexcept
{
    for (float& x : v.lane)
        x = std::fabs(x);
    return v;
}

inline Quad finiteWithin(Quad v, float limit) noexcept
{
    for (float& x : v.lane) {
        x = std::fabs(x) <= 3.40282347e38f ? x : 0.0f;
        x = x > limit ? limit : x;
        x = x < -limit ? -limit : x;
    }
    return v;
}

inline Quad raisePeak(Quad peak, Quad value) noexcept
{
    for (int i = 0; i < 4; ++i)
        peak.lane[i] = peak.lane[i] > value.lane[i] ? peak.lane[i] : value.lane[i];
    return peak;
}

inline QuadMask bitsOf(Quad v) noexcept
{
    QuadMask bits;
    std::memcpy(bits.lane, v.lane, sizeof bits.lane);
    return bits;
}

inline Pair loadPair(const float* left, const float* right) noexcept { return {{double(*left), double(*right)}}; }

inline void storePair(float* left, float* right, Pair v) noexcept
{
    *left = float(v[0]);
    *right = float(v[1]);
}

inline QuadMask isZero(Quad v) noexcept
{
    return {{v.lane[0] == 0.0f ? ~0u : 0u, v.lane[1] == 0.0f ? ~0u : 0u, v.lane[2] == 0.0f ? ~0u : 0u,
             v.lane[3] == 0.0f ? ~0u : 0u}};
}

struct FourMask {
    bool lane[4];
    FourMask operator|(FourMask o) const noexcept
    {
        return {{lane[0] || o.lane[0], lane[1] || o.lane[1], lane[2] || o.lane[2], lane[3] || o.lane[3]}};
    }
};

struct Four {
    double lane[4];
    double& operator[](int i) noexcept { return lane[i]; }
    double operator[](int i) const noexcept { return lane[i]; }
};

#define HOLLOWAVE_FOUR_ARITHMETIC(op)                                                                  \
    inline Four operator op(Four a, Four b) noexcept                                                   \
    {                                                                                                  \
        return {{a[0] op b[0], a[1] op b[1], a[2] op b[2], a[3] op b[3]}};                             \
    }
HOLLOWAVE_FOUR_ARITHMETIC(+)
HOLLOWAVE_FOUR_ARITHMETIC(-)
HOLLOWAVE_FOUR_ARITHMETIC(*)
#undef HOLLOWAVE_FOUR_ARITHMETIC

inline FourMask operator<(Four a, Four b) noexcept
{
    return {{a[0] < b[0], a[1] < b[1], a[2] < b[2], a[3] < b[3]}};
}

inline Four join(Pair low, Pair high) noexcept { return {{low[0], low[1], high[0], high[1]}}; }
inline Pair lowHalf(Four v) noexcept { return {{v[0], v[1]}}; }
inline Pair highHalf(Four v) noexcept { return {{v[2], v[3]}}; }

inline bool anyLane(FourMask mask) noexcept { return mask.lane[0] || mask.lane[1] || mask.lane[2] || mask.lane[3]; }

inline Four select(FourMask mask, Four ifSet, Four ifClear) noexcept
{
    Four result;
    for (int i = 0; i < 4; ++i)
        result[i] = mask.lane[i] ? ifSet[i] : ifClear[i];
    return result;
}

inline Four absolute(Four v) noexcept
{
    for (double& x : v.lane)
        x = std::fabs(x);
    return v;
}

#endif

inline bool anyZero(Pair v) noexcept { return anyLane(v == Pair{0.0, 0.0}); }

} // namespace hollowave::lanes
