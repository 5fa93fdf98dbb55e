#pragma once

#include <cmath>

namespace tarnwick
{

// One-pole low-pass with a 5 ms time constant that rounds the corners of the ducking ramps.
class EnvelopeSmoother
{
public:
    static constexpr double timeConstantSeconds = 0.005;

    static float coefficientFor(double sampleRate) noexcept
    {
        return static_cast<float>(1.0 - std::exp(-1.0 / (sampleRate * timeConstantSeconds)));
    }

    // 1 passes the input straight through (the state before any rate is known).
    void setCoefficient(float newCoefficient) noexcept { coefficient = newCoefficient; }
    float getCoefficient() const noexcept { return coefficient; }

    float process(float input) noexcept
    {
        value += (input - value) * coefficient;
        return value;
    }

    float getValue() const noexcept { return value; }
    void reset() noexcept { value = 0.0f; }

private:
    float coefficient = 1.0f;
    float value = 0.0f;
};

} // namespace tarnwick
