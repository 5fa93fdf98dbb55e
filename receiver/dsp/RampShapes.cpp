/*
 * Builds and reads the ramp shapes. The release table is made once by inverting the Bezier's x
 * through bisection, releaseShape interpolates that table, and the attack shape is computed
 * directly with no table.
 */
#include "receiver/dsp/RampShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwick
{

namespace
{

constexpr double bezierX(double t) noexcept
{
    const double u = 1.0 - t;
    return 3.0 * u * u * t * 0.24 + 3.0 * u * t * t * 0.35 + t * t * t;
}

constexpr double bezierY(double t) noexcept
{
    const double u = 1.0 - t;
    return 3.0 * u * u * t * 0.23 + 3.0 * u * t * t + t * t * t;
}

} // namespace

ReleaseCurve makeReleaseCurve()
{
    ReleaseCurve curve{};
    for (std::size_t i = 0; i < curve.size(); ++i)
    {
        // x(t) is monotonic, so bisection finds the curve parameter for each table abscissa.
        const double x = static_cast<double>(i) / 1024.0;
        double lo = 0.0, hi = 1.0, t = 0.5;
        // Forty halvings shrink the bracket to 2^-40 of the unit interval.
        for (int step = 0; step < 40; ++step)
        {
            if (x > bezierX(t))
                lo = t;
            else
                hi = t;
            t = (lo + hi) * 0.5;
        }
        curve[i] = static_cast<float>(bezierY(t));
    }
    return curve;
}

float attackShape(double p) noexcept
{
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * p));
}

float releaseShape(const ReleaseCurve& curve, double p) noexcept
{
    const double f = std::clamp(p, 0.0, 1.0) * 1024.0;
    // j is capped at 1023 so that j + 1 stays inside the 1025-entry table: p = 1 gives f = 1024, j
    // = 1023 and a fraction of 1, landing exactly on the last point.
    const int j = std::min(static_cast<int>(f), 1023);
    return static_cast<float>(curve[j] + (f - j) * (curve[j + 1] - curve[j]));
}

} // namespace tarnwick
