// A forward complex FFT of a fixed power-of-two size, in place on split real and imaginary
// arrays: iterative radix-2 decimation in time, its first two stages fused into one pass of
// radix-4 butterflies (their twiddles are 1 and -i), the later stages' twiddles stored stage by
// stage so the inner loop reads them in order and vectorises. Single precision: the band
// energies it feeds are read in decibels, far above its rounding. No scaling is applied.
// Construction allocates; transform() does not.
#pragma once

#include <cstdint>
#include <vector>

namespace hollowave::analysis {

class ComplexFft {
public:
    // `size` is a power of two, at least 4.
    explicit ComplexFft(uint32_t size);

    uint32_t size() const { return fSize; }

    // X[k] = sum over n of x[n] e^(-2 pi i k n / size), for arrays of size() values.
    void transform(float* real, float* imaginary) const;

private:
    uint32_t fSize;
    std::vector<uint32_t> fSwaps;  // pairs of indices exchanged by the bit reversal
    std::vector<float> fCos, fSin; // e^(-i pi j / half) for j below half, for half = 4, 8, ...
};

} // namespace hollowave::analysis
