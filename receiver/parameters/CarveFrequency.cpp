/*
 * Maps the carve frequency between hertz and the host's 0-to-1 range, snaps it to steps that widen
 * as the frequency rises, and converts it to and from text. The two mappings are inverses built on
 * one log-space scale that puts 2 kHz at 0.5, and the parser reads back the k-suffixed kilohertz
 * the formatter writes.
 */
#include "receiver/parameters/CarveFrequency.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::carve
{
namespace
{
constexpr float centreHz = 2000.0f;

struct LogScale
{
    float ls, lr, c; // log of start, log range, position of the centre (2/3)

    LogScale(float start, float end)
        : ls(std::log(start)), lr(std::log(end) - std::log(start)),
          c((std::log(centreHz) - ls) / lr)
    {
    }
};
} // namespace

float carveFreqFrom0To1(float start, float end, float proportion)
{
    const LogScale s(start, end);
    const float u = 2.0f * std::clamp(proportion, 0.0f, 1.0f) - 1.0f;
    // Each half is quadratic with zero slope at the centre, so from 20 Hz to 20 kHz, 0.25 gives
    // about 632 Hz, 0.5 gives 2 kHz and 0.75 gives about 3557 Hz.
    const float g = u < 0.0f ? s.c * (1.0f - u * u) : s.c + (1.0f - s.c) * u * u;
    return std::exp(s.ls + g * s.lr);
}

float carveFreqTo0To1(float start, float end, float hertz)
{
    const LogScale s(start, end);
    const float h = (std::log(std::clamp(hertz, start, end)) - s.ls) / s.lr;
    // Inverts each quadratic half separately, and the max keeps rounding from taking the square
    // root of a tiny negative number.
    if (s.c > h)
        return 0.5f - 0.5f * std::sqrt(std::max((s.c - h) / s.c, 0.0f));
    return 0.5f + 0.5f * std::sqrt(std::max((h - s.c) / (1.0f - s.c), 0.0f));
}

float carveFreqSnap(float start, float end, float hertz)
{
    const float x = std::clamp(hertz, start, end);
    const float step = x < 100.0f     ? 1.0f
                       : x < 500.0f   ? 5.0f
                       : x < 1000.0f  ? 10.0f
                       : x < 5000.0f  ? 25.0f
                       : x < 10000.0f ? 50.0f
                                      : 100.0f;
    // For example, 1237 Hz is 49.48 steps of 25, which rounds to 49, giving 1225 Hz. The last
    // clamp keeps a rounded value inside the range.
    return std::clamp(std::round(x / step) * step, start, end);
}

juce::String carveFreqToText(float hertz, int)
{
    if (hertz >= 10000.0f)
        return juce::String(hertz / 1000.0f, 1) + "k";
    if (hertz >= 1000.0f)
        return juce::String(hertz / 1000.0f, 2) + "k";
    return juce::String(hertz) + " Hz";
}

float carveFreqFromText(const juce::String& text)
{
    const auto lower = text.trim().toLowerCase();
    const bool kilo = lower.contains("k");
    // Only digits and dots are kept, so "1.5 kHz" reads as 1.5 and becomes 1500.
    const auto number = (float) lower.retainCharacters("0123456789.").getDoubleValue();
    return kilo ? number * 1000.0f : number;
}

juce::String carveDepthToText(float decibels, int)
{
    return juce::String(decibels, 1) + " dB";
}

juce::String carveWidthToText(float width, int)
{
    return juce::String(width, 2);
}

} // namespace tarnwick::carve
