#pragma once

namespace tarnwick
{

// A full 0 -> 1 ramp lasts this many times the attack time (the VORN edition only up to 70 ms).
inline constexpr double attackRampFactor = 5.841121495327103;
// A full 1 -> 0 ramp lasts this many times the release time in seconds.
inline constexpr double releaseRampFactor = 5.995203836930456;

// Lengths in samples of a full ramp in each direction.
struct RampLengths
{
    double attackSamples = 0.0;
    double releaseSamples = 0.0;
};

// Attack and release times as the engine stores them: seconds, never negative. The release
// control is divided by 1.618 first, so 400 ms of release make a ramp of about 1482 ms.
float attackSecondsFor(float attackMs) noexcept;
float releaseSecondsFor(float releaseMs) noexcept;

// Maps the rates of both editions onto ramp lengths; an engine holds one of these.
using RampMapping = RampLengths (*)(double attackSeconds, double releaseSeconds, double sampleRate);

namespace vorn
{

// Attack ramp in ms for an attack in ms: the base factor up to 70 ms, then a one-octave knee
// into a shallower slope that lands 1000 ms of attack on a 1000 ms ramp. 0 for attack <= 0.
double attackRampMs(double attackMs) noexcept;

RampLengths mapAttackTime(double attackSeconds, double releaseSeconds, double sampleRate) noexcept;

} // namespace vorn

namespace base
{

// No knee: the attack ramp is the attack times the base factor at every setting.
RampLengths mapAttackTime(double attackSeconds, double releaseSeconds, double sampleRate) noexcept;

} // namespace base

} // namespace tarnwick
