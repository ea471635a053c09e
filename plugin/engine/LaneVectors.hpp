// Two doubles side by side (`Pair`: left and right channel, or one filter pair's two sections)
// and four or eight floats side by side (`Quad`, `Octet`: one channel's input samples), with
// the few operations the engine needs. Each lane computes exactly what the scalar expression
// would: IEEE operations lane by lane, no contraction, no reassociation, so a lane's bits never
// depend on which implementation ran.
//
// Where the compiler targets SSE2 the types are the compiler's vectors and a lane-wise
// operation is one instruction. Everywhere else (another architecture, or a build that defines
// HOLLOWAVE_PORTABLE_LANES to test this path) they are plain arrays of standard C++, slower
// but bit for bit the same.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(HOLLOWAVE_PORTABLE_LANES)
#define HOLLOWAVE_SSE2_LANES 1
#include <immintrin.h>
#else
#define HOLLOWAVE_SSE2_LANES 0
#endif

namespace hollowave::lanes {

#if HOLLOWAVE_SSE2_LANES

typedef double Pair __attribute__((vector_size(16)));
typedef int64_t PairMask __attribute__((vector_size(16)));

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

// Four and eight floats: one channel's input samples side by side. Eight are one 32-byte AVX
// register: every function that takes or gives an Octet is encoded for AVX
// (HOLLOWAVE_OCTET_CODE) and runs only where the AVX build of the loops runs; code built
// without AVX may call such a function only through pointers, never passing an Octet. (Left
// to itself, the compiler takes an eight-lane comparison apart lane by lane where it cannot
// use AVX, and does not turn a clamp against constants into minps.) The clamps and peaks are
// minps and maxps, which give `a < b ? a : b` and `a > b ? a : b` lane by lane.
typedef float Quad __attribute__((vector_size(16)));
typedef float Octet __attribute__((vector_size(32)));
#define HOLLOWAVE_OCTET_CODE __attribute__((target("avx")))

template <typename V>
V loadFloats(const float* from) noexcept;

template <typename V>
V filled(float value) noexcept;

template <>
inline Quad loadFloats<Quad>(const float* from) noexcept
{
    return Quad(_mm_loadu_ps(from));
}

inline void storeFloats(float* to, Quad v) noexcept { _mm_storeu_ps(to, __m128(v)); }

template <>
inline Quad filled<Quad>(float value) noexcept
{
    return Quad(_mm_set1_ps(value));
}

inline Quad absolute(Quad v) noexcept
{
    return Quad(_mm_and_ps(__m128(v), _mm_castsi128_ps(_mm_set1_epi32(INT32_MAX))));
}

// Infinity and NaN read as +0; the rest is limited to [low, high], zeros keeping their sign.
inline Quad finiteWithin(Quad v, Quad high, Quad low) noexcept
{
    const __m128 finite = _mm_cmple_ps(__m128(absolute(v)), _mm_set1_ps(3.40282347e38f)); // not infinity, NaN
    const __m128 clamped = _mm_min_ps(_mm_and_ps(__m128(v), finite), __m128(high));
    return Quad(_mm_max_ps(clamped, __m128(low)));
}

// Lane by lane the larger and the smaller of two vectors without NaN.
inline Quad larger(Quad a, Quad b) noexcept { return Quad(_mm_max_ps(__m128(a), __m128(b))); }
inline Quad smaller(Quad a, Quad b) noexcept { return Quad(_mm_min_ps(__m128(a), __m128(b))); }

// The largest and the smallest lane (no NaN), halving the lanes until one is left.
inline float largestLane(Quad v) noexcept
{
    v = larger(v, Quad(__builtin_shufflevector(v, v, 2, 3, 2, 3)));
    return larger(v, Quad(__builtin_shufflevector(v, v, 1, 1, 1, 1)))[0];
}

inline float smallestLane(Quad v) noexcept
{
    v = smaller(v, Quad(__builtin_shufflevector(v, v, 2, 3, 2, 3)));
    return smaller(v, Quad(__builtin_shufflevector(v, v, 1, 1, 1, 1)))[0];
}

// True when any lane has any bit set (a -0 counts, a NaN too).
inline bool anyBitSet(Quad v) noexcept
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(__m128(v)), _mm_setzero_si128())) != 0xFFFF;
}

template <>
HOLLOWAVE_OCTET_CODE inline Octet loadFloats<Octet>(const float* from) noexcept
{
    return Octet(_mm256_loadu_ps(from));
}

HOLLOWAVE_OCTET_CODE inline void storeFloats(float* to, Octet v) noexcept { _mm256_storeu_ps(to, __m256(v)); }

template <>
HOLLOWAVE_OCTET_CODE inline Octet filled<Octet>(float value) noexcept
{
    return Octet(_mm256_set1_ps(value));
}

HOLLOWAVE_OCTET_CODE inline Octet absolute(Octet v) noexcept
{
    return Octet(_mm256_and_ps(__m256(v), _mm256_castsi256_ps(_mm256_set1_epi32(INT32_MAX))));
}

HOLLOWAVE_OCTET_CODE inline Octet finiteWithin(Octet v, Octet high, Octet low) noexcept
{
    const __m256 finite = _mm256_cmp_ps(__m256(absolute(v)), _mm256_set1_ps(3.40282347e38f), _CMP_LE_OQ);
    const __m256 clamped = _mm256_min_ps(_mm256_and_ps(__m256(v), finite), __m256(high));
    return Octet(_mm256_max_ps(clamped, __m256(low)));
}

HOLLOWAVE_OCTET_CODE inline Octet larger(Octet a, Octet b) noexcept
{
    return Octet(_mm256_max_ps(__m256(a), __m256(b)));
}

HOLLOWAVE_OCTET_CODE inline Octet smaller(Octet a, Octet b) noexcept
{
    return Octet(_mm256_min_ps(__m256(a), __m256(b)));
}

HOLLOWAVE_OCTET_CODE inline float largestLane(Octet v) noexcept
{
    return largestLane(larger(Quad(_mm256_castps256_ps128(__m256(v))), Quad(_mm256_extractf128_ps(__m256(v), 1))));
}

HOLLOWAVE_OCTET_CODE inline float smallestLane(Octet v) noexcept
{
    return smallestLane(smaller(Quad(_mm256_castps256_ps128(__m256(v))), Quad(_mm256_extractf128_ps(__m256(v), 1))));
}

HOLLOWAVE_OCTET_CODE inline bool anyBitSet(Octet v) noexcept
{
    const __m256i bits = _mm256_castps_si256(__m256(v));
    return !_mm256_testz_si256(bits, bits);
}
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

inline Pair loadPair(const float* left, const float* right) noexcept { return {{double(*left), double(*right)}}; }

inline void storePair(float* left, float* right, Pair v) noexcept
{
    *left = float(v[0]);
    *right = float(v[1]);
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

// N floats side by side.
#define HOLLOWAVE_OCTET_CODE
template <int N>
struct FloatLanes {
    float lane[N];
};
using Quad = FloatLanes<4>;
using Octet = FloatLanes<8>;

template <typename V>
inline V loadFloats(const float* from) noexcept
{
    V v;
    std::memcpy(v.lane, from, sizeof v.lane);
    return v;
}

template <int N>
inline void storeFloats(float* to, FloatLanes<N> v) noexcept
{
    std::memcpy(to, v.lane, sizeof v.lane);
}

template <typename V>
inline V filled(float value) noexcept
{
    V v;
    for (float& x : v.lane)
        x = value;
    return v;
}

template <int N>
inline FloatLanes<N> absolute(FloatLanes<N> v) noexcept
{
    for (float& x : v.lane)
        x = std::fabs(x);
    return v;
}

template <int N>
inline FloatLanes<N> finiteWithin(FloatLanes<N> v, FloatLanes<N> high, FloatLanes<N> low) noexcept
{
    for (int i = 0; i < N; ++i) {
        float x = std::fabs(v.lane[i]) <= 3.40282347e38f ? v.lane[i] : 0.0f;
        x = x < high.lane[i] ? x : high.lane[i];
        v.lane[i] = x > low.lane[i] ? x : low.lane[i];
    }
    return v;
}

template <int N>
inline FloatLanes<N> larger(FloatLanes<N> a, FloatLanes<N> b) noexcept
{
    for (int i = 0; i < N; ++i)
        a.lane[i] = a.lane[i] > b.lane[i] ? a.lane[i] : b.lane[i];
    return a;
}

template <int N>
inline FloatLanes<N> smaller(FloatLanes<N> a, FloatLanes<N> b) noexcept
{
    for (int i = 0; i < N; ++i)
        a.lane[i] = a.lane[i] < b.lane[i] ? a.lane[i] : b.lane[i];
    return a;
}

template <int N>
inline float largestLane(FloatLanes<N> v) noexcept
{
    float largest = v.lane[0];
    for (float x : v.lane)
        largest = x > largest ? x : largest;
    return largest;
}

template <int N>
inline float smallestLane(FloatLanes<N> v) noexcept
{
    float smallest = v.lane[0];
    for (float x : v.lane)
        smallest = x < smallest ? x : smallest;
    return smallest;
}

template <int N>
inline bool anyBitSet(FloatLanes<N> v) noexcept
{
    uint32_t bits[N];
    std::memcpy(bits, v.lane, sizeof bits);
    uint32_t either = 0;
    for (uint32_t b : bits)
        either |= b;
    return either != 0;
}

#endif

inline bool anyZero(Pair v) noexcept { return anyLane(v == Pair{0.0, 0.0}); }

} // namespace hollowave::lanes
