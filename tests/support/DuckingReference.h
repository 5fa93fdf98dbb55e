#pragma once

// A reference of the Receivers' ducking gain, written from the rules rather than from the
// engine's code, so that a test can check a Receiver's audio sample by sample: threshold
// trigger, attack and release ramps, the 5 ms smoother and the gain in dB. The editions
// differ only in how an attack time becomes a ramp length.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace tarnwick::test
{

enum class Edition
{
    base,
    vorn
};

struct DuckingSetup
{
    float thresholdDb = -35.0f;
    float attackMs = 70.0f;
    float releaseMs = 400.0f;
    float amountDb = 15.0f;
};

class DuckingReference
{
public:
    DuckingReference(Edition edition, double sampleRate, const DuckingSetup& setup)
    {
        const auto curve = releaseCurve();
        std::copy(curve.begin(), curve.end(), shape.begin());

        const float attackSeconds = std::max(setup.attackMs * 0.001f, 0.0f);
        const float releaseSeconds = std::max((setup.releaseMs / 1.618f) * 0.001f, 0.0f);
        attackRamp = sampleRate * attackRampMs(edition, attackSeconds * 1000.0) * 0.001;
        releaseRamp = releaseSeconds * 5.995203836930456 * sampleRate;
        smoothing = (float) (1.0 - std::exp(-1.0 / (sampleRate * 0.005)));
        threshold = std::pow(10.0f, setup.thresholdDb * 0.05f);
        gainScaleDb = -setup.amountDb;
    }

    // A full attack ramp in ms for an attack in ms: the base edition multiplies at every
    // setting, the VORN edition bends into a shallower slope above 70 ms.
    static double attackRampMs(Edition edition, double attackMs)
    {
        constexpr double factor = 5.841121495327103;
        if (!(attackMs > 0.0))
            return 0.0;
        if (edition == Edition::base)
            return attackMs * factor;

        const double ln2 = std::numbers::ln2;
        const double k = std::log(factor);
        const double d = std::log(1000.0) - std::log(70.0) - ln2 / 2.0;
        const double g = (d - k) / d;
        const double x = std::log(attackMs);
        double y = x + k;
        if (x > std::log(140.0))
            y = std::log(140.0) + k - (1.0 - g) * ln2 / 2.0 + g * (x - std::log(140.0));
        else if (x > std::log(70.0))
            y = x + k - (1.0 - g) * std::pow(x - std::log(70.0), 2.0) / (2.0 * ln2);
        return std::exp(y);
    }

    // Gains for one block whose side-chain level is `level`.
    std::vector<float> block(float level, int numSamples)
    {
        const float newTarget = level > threshold ? 1.0f : 0.0f;
        if (newTarget != target)
        {
            rampStart = rampValue;
            target = newTarget;
            falling = newTarget == 0.0f;
            position = 0.0;
            length = std::max(
                std::abs(newTarget - rampValue) * (falling ? releaseRamp : attackRamp), 1.0);
        }

        std::vector<float> gains((size_t) numSamples);
        for (auto& gain : gains)
        {
            float value = target;
            if (length > position)
            {
                position += 1.0;
                const double p = std::min(position / length, 1.0);
                value =
                    (target - rampStart) * (falling ? releaseShape(p) : attackShape(p)) + rampStart;
            }
            rampValue = value;
            envelope += (value - envelope) * smoothing;
            const float d = envelope * gainScaleDb;
            gain = d > -100.0f ? (float) std::pow(10.0, d * 0.05) : 0.0f;
        }
        return gains;
    }

    // What bypass and prepareToPlay do: back to rest.
    void reset()
    {
        target = rampStart = rampValue = envelope = 0.0f;
        position = length = 0.0;
    }

    float getEnvelope() const { return envelope; }

    static float gainDb(float gain) { return 20.0f * std::log10(gain); }

private:
    static float attackShape(double p)
    {
        return (float) (0.5 - 0.5 * std::cos(std::numbers::pi * p));
    }

    float releaseShape(double p) const
    {
        const double f = std::clamp(p, 0.0, 1.0) * 1024.0;
        const int j = std::min((int) f, 1023);
        return (float) (shape[(size_t) j] + (f - j) * (shape[(size_t) j + 1] - shape[(size_t) j]));
    }

    // The Bezier (0,0) (0.24,0.23) (0.35,1) (1,1) tabulated at x = i / 1024 by bisection.
    static std::array<float, 1025> releaseCurve()
    {
        auto x = [](double t)
        { return 3 * (1 - t) * (1 - t) * t * 0.24 + 3 * (1 - t) * t * t * 0.35 + t * t * t; };
        auto y = [](double t)
        { return 3 * (1 - t) * (1 - t) * t * 0.23 + 3 * (1 - t) * t * t + t * t * t; };
        std::array<float, 1025> table{};
        for (int i = 0; i <= 1024; ++i)
        {
            double lo = 0.0, hi = 1.0, t = 0.5;
            for (int step = 0; step < 40; ++step)
            {
                (i / 1024.0 > x(t) ? lo : hi) = t;
                t = (lo + hi) / 2.0;
            }
            table[(size_t) i] = (float) y(t);
        }
        return table;
    }

    std::array<float, 1025> shape{};
    double attackRamp = 0.0, releaseRamp = 0.0;
    float smoothing = 1.0f, threshold = 0.0f, gainScaleDb = 0.0f;
    float target = 0.0f, rampStart = 0.0f, rampValue = 0.0f, envelope = 0.0f;
    bool falling = false;
    double position = 0.0, length = 0.0;
};

} // namespace tarnwick::test
