#include "Fft.hpp"

#include <cmath>
#include <utility>

namespace hollowave::analysis {

namespace {

// One stage's butterflies between two halves; the arrays never overlap, which lets the
// compiler run several j at once.
void butterflies(float* __restrict ar, float* __restrict ai, float* __restrict br, float* __restrict bi,
                 const float* __restrict c, const float* __restrict s, size_t half)
{
    for (size_t j = 0; j < half; ++j) {
        const float tr = br[j] * c[j] - bi[j] * s[j];
        const float ti = br[j] * s[j] + bi[j] * c[j];
        br[j] = ar[j] - tr;
        bi[j] = ai[j] - ti;
        ar[j] += tr;
        ai[j] += ti;
    }
}

} // namespace

ComplexFft::ComplexFft(uint32_t size) : fSize(size)
{
    uint32_t bits = 0;
    while ((1u << bits) < size)
        ++bits;
    for (uint32_t i = 0; i < size; ++i) {
        uint32_t reversed = 0;
        for (uint32_t b = 0; b < bits; ++b)
            reversed |= ((i >> b) & 1u) << (bits - 1 - b);
        if (reversed > i) {
            fSwaps.push_back(i);
            fSwaps.push_back(reversed);
        }
    }
    // Stage by stage: the stage joining halves of `half` points starts at index half - 4.
    for (uint32_t half = 4; half < size; half *= 2) {
        for (uint32_t j = 0; j < half; ++j) {
            const double angle = -3.14159265358979323846 * double(j) / double(half);
            fCos.push_back(float(std::cos(angle)));
            fSin.push_back(float(std::sin(angle)));
        }
    }
}

void ComplexFft::transform(float* real, float* imaginary) const
{
    float* __restrict re = real;
    float* __restrict im = imaginary;
    for (size_t i = 0; i < fSwaps.size(); i += 2) {
        std::swap(re[fSwaps[i]], re[fSwaps[i + 1]]);
        std::swap(im[fSwaps[i]], im[fSwaps[i + 1]]);
    }
    // Stages one and two: pairs, then pairs of pairs with the twiddles 1 and -i.
    for (uint32_t s = 0; s < fSize; s += 4) {
        const float r0 = re[s] + re[s + 1], i0 = im[s] + im[s + 1];
        const float r1 = re[s] - re[s + 1], i1 = im[s] - im[s + 1];
        const float r2 = re[s + 2] + re[s + 3], i2 = im[s + 2] + im[s + 3];
        const float r3 = re[s + 2] - re[s + 3], i3 = im[s + 2] - im[s + 3];
        re[s] = r0 + r2;
        im[s] = i0 + i2;
        re[s + 2] = r0 - r2;
        im[s + 2] = i0 - i2;
        // (r3 + i i3) (-i) = i3 - i r3
        re[s + 1] = r1 + i3;
        im[s + 1] = i1 - r3;
        re[s + 3] = r1 - i3;
        im[s + 3] = i1 + r3;
    }
    const size_t size = fSize;
    for (size_t half = 4; half < size; half *= 2)
        for (size_t start = 0; start < size; start += 2 * half)
            butterflies(re + start, im + start, re + start + half, im + start + half, fCos.data() + (half - 4),
                        fSin.data() + (half - 4), half);
}

} // namespace hollowave::analysis
