// One second-order state-variable filter section: trapezoidal integration (the topology-
// preserving form after Andrew Simper's "Linear Trap Integrated SVF" notes), designed through the
// bilinear transform with frequency prewarping, run in double precision, no latency.
//
// Two designs: a band-pass with 0 dB at its centre, and a bell whose cut at its centre is the
// given reduction in dB and which is transparent far away (and exactly transparent at 0 dB).
// The caller decides when to design; a design never touches the integrator states, so
// coefficients can change under a running signal. The designs use the engine's own tan, 2^x
// and 10^x (DeterministicMath.hpp), so coefficients have the same bits on every platform.
#pragma once

#include "DeterministicMath.hpp"

#include <algorithm>
#include <cmath>

namespace hollowave {

constexpr double kPi = 3.14159265358979323846;

// Q of a band `width` octaves wide, kept within 0.15 and 5.
inline double widthToQ(double widthOctaves) noexcept
{
    const double p = math::exp2(widthOctaves);
    double q = std::sqrt(p) / (p - 1.0);
    q = std::min(q, 5.0);
    q = std::max(q, 0.15);
    return q;
}

struct SvfSection {
    double a1 = 1.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double k = 1.0;     // damping, 1 / effective Q
    double m = 0.0;     // weight of the band signal added to the input in the bell output
    double ic1eq = 0.0; // integrator states
    double ic2eq = 0.0;
    bool bandPass = false;

    // Below 15 Hz the design is pointless, and above 0.42 of the rate the prewarp's tangent
    // grows without bound; both limits keep g finite and positive.
    static double prewarp(double frequency, double sampleRate) noexcept
    {
        double f = std::min(frequency, 0.42 * sampleRate);
        f = std::max(f, 15.0);
        return math::tan(kPi * f / sampleRate);
    }

    void setBandPass(double frequency, double widthOctaves, double sampleRate) noexcept
    {
        setBandPassPrewarped(prewarp(frequency, sampleRate), widthToQ(widthOctaves));
    }

    void setBell(double frequency, double widthOctaves, double reductionDb, double sampleRate) noexcept
    {
        setBellPrewarped(prewarp(frequency, sampleRate), widthToQ(widthOctaves), reductionDb);
    }

    // The same designs from a prewarped g and a Q the caller already has (and may keep while
    // only the reduction changes).
    void setBandPassPrewarped(double g, double q) noexcept
    {
        k = 1.0 / q;
        setIntegrators(g);
        m = 0.0;
        bandPass = true;
    }

    void setBellPrewarped(double g, double q, double reductionDb) noexcept
    {
        const double amplitude = math::exp10(-reductionDb / 40.0);
        k = 1.0 / (q * amplitude);
        setIntegrators(g);
        m = (amplitude * amplitude - 1.0) * k;
        bandPass = false;
    }

    double tick(double x) noexcept
    {
        const double d = x - ic2eq;
        const double band = a1 * ic1eq + a2 * d;
        const double low = ic2eq + a2 * ic1eq + a3 * d;
        ic1eq = 2.0 * band - ic1eq;
        ic2eq = 2.0 * low - ic2eq;
        // Silence must not leave denormals behind.
        if (std::fabs(ic1eq) < 1e-25)
            ic1eq = 0.0;
        if (std::fabs(ic2eq) < 1e-25)
            ic2eq = 0.0;
        return bandPass ? k * band : x + m * band;
    }

    void setIntegrators(double g) noexcept
    {
        a1 = 1.0 / ((g + k) * g + 1.0);
        a2 = a1 * g;
        a3 = a2 * g;
    }

    void clearState() noexcept
    {
        ic1eq = 0.0;
        ic2eq = 0.0;
    }
};

} // namespace hollowave
