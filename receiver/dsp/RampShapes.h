#pragma once

#include <array>

namespace tarnwick
{

// The release shape tabulated over 1024 equal steps of ramp progress (1025 points, 0 to 1).
using ReleaseCurve = std::array<float, 1025>;

// Tabulates the cubic Bezier (0,0) (0.24,0.23) (0.35,1) (1,1) at x = i / 1024: steep at first,
// flat toward the end, so a release drops most of the way early and settles gently.
ReleaseCurve makeReleaseCurve();

// Progress p (0..1) of a rising ramp to its shape: a raised cosine, flat at both ends.
float attackShape(double p) noexcept;

// Progress p of a falling ramp to its shape, linearly interpolated from the table; p is
// clamped to 0..1.
float releaseShape(const ReleaseCurve& curve, double p) noexcept;

} // namespace tarnwick
