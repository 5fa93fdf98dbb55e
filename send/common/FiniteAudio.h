#pragma once

// What the stages with memory (filters, detectors, meters, the published level) take from
// audio that may hold a NaN or an infinity, which a faulty plug-in upstream can pass on.
// Header-only: the Send's and the Receiver's DSP libraries use it without linking the
// processors' common library.
#include <algorithm>
#include <cmath>
#include <experimental/simd>
#include <limits>

namespace tarnwick
{

/** The largest magnitude a stage with memory takes from the audio: far beyond any audio,
    and far enough below the largest float that no filter of the suite overflows on it. */
inline constexpr float largestStageInput = 1.0e32f;

namespace finiteAudio
{
namespace stdx = std::experimental;
using Lanes = stdx::native_simd<float>;
inline constexpr int lanes = (int) Lanes::size();
inline constexpr float largestFloat = std::numeric_limits<float>::max();
} // namespace finiteAudio

/** A sample as a stage with memory takes it: a NaN or an infinity is silence, so it spoils
    no later sample; a finite sample beyond largestStageInput is bounded to it. */
inline float stageInput(float x) noexcept
{
    const float bounded = std::min(std::max(x, -largestStageInput), largestStageInput);
    // NaN fails the comparison as well as the infinities do.
    return std::abs(x) <= finiteAudio::largestFloat ? bounded : 0.0f;
}

/** stageInput on the first n samples of a channel, in place, without branches. */
inline void makeStageInput(float* data, int n) noexcept
{
    using namespace finiteAudio;
    int i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const Lanes x(data + i, stdx::element_aligned);
        Lanes bounded =
            stdx::min(stdx::max(x, Lanes(-largestStageInput)), Lanes(largestStageInput));
        stdx::where(!(stdx::abs(x) <= Lanes(largestFloat)), bounded) = 0.0f;
        bounded.copy_to(data + i, stdx::element_aligned);
    }
    for (; i < n; ++i)
        data[i] = stageInput(data[i]);
}

/** The largest magnitude among the finite samples of n samples; 0 when there are none. A
    NaN or an infinity counts as silence, as it does for the stages. */
inline float finitePeak(const float* data, int n) noexcept
{
    using namespace finiteAudio;
    Lanes peak = 0.0f;
    int i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        Lanes magnitude = stdx::abs(Lanes(data + i, stdx::element_aligned));
        stdx::where(!(magnitude <= Lanes(largestFloat)), magnitude) = 0.0f;
        peak = stdx::max(peak, magnitude);
    }
    float result = stdx::hmax(peak);
    for (; i < n; ++i)
    {
        const float magnitude = std::abs(data[i]);
        result = std::max(result, magnitude <= largestFloat ? magnitude : 0.0f);
    }
    return result;
}

} // namespace tarnwick
