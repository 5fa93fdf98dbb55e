#pragma once

namespace tarnwick
{

// The rate the Receiver's DSP assumes whenever the host has given none (or a nonsensical one).
inline constexpr double fallbackSampleRate = 48000.0;

inline double usableSampleRate(double sampleRate) noexcept
{
    return sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
}

} // namespace tarnwick
