#include "send/dsp/EqSection.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{

void tickSection(SvfState& state, const SvfCoefficients& c, float* output, const float* input,
                 int numSamples) noexcept
{
    float s1 = state.s1;
    float s2 = state.s2;
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = input[i];
        const float hp = (x - (c.g + c.k) * s1 - s2) * c.d;
        const float bp = hp * c.g + s1;
        s1 = 2.0f * bp - s1;
        const float lp = bp * c.g + s2;
        s2 = 2.0f * lp - s2;
        output[i] = (hp * c.m0 + bp * c.m1) + lp * c.m2;
    }
    state.s1 = s1;
    state.s2 = s2;

    if (!c.firEnabled)
        return;

    float x1 = state.x1;
    float x2 = state.x2;
    for (int i = 0; i < numSamples; ++i)
    {
        const float y = output[i];
        output[i] = (y * c.b0 + x1 * c.b1) + x2 * c.b2;
        x2 = x1;
        x1 = y;
    }
    state.x1 = x1;
    state.x2 = x2;
}

void EqSection::build(int numChannels)
{
    states.assign((std::size_t) std::max(0, numChannels), SvfState{});
    coefficients = SvfCoefficients{};
    designed = false;
}

void EqSection::setDesign(const MatchedDesign& design) noexcept
{
    const double g = std::sqrt((1.0 + design.a1 + design.a2) / (1.0 - design.a1 + design.a2));
    const double k = 2.0 * (1.0 - design.a2) /
                     std::sqrt((1.0 + design.a2) * (1.0 + design.a2) - design.a1 * design.a1);

    SvfCoefficients next;
    next.g = (float) g;
    next.k = (float) k;
    const float h = (next.k + next.g) * next.g + 1.0f;
    next.d = 1.0f / h;

    const double gStored = next.g;
    const double halfOverG = 0.5 / gStored;
    next.m0 = (float) ((design.c0 - design.c1 + design.c2) * 0.25 * h);
    next.m1 = (float) ((design.c0 - design.c2) * halfOverG * h);
    next.m2 = (float) ((design.c0 + design.c1 + design.c2) * halfOverG * halfOverG * h);
    next.b0 = (float) design.b0;
    next.b1 = (float) design.b1;
    next.b2 = (float) design.b2;
    next.firEnabled = design.valid;
    coefficients = next;

    if (!designed)
    {
        designed = true;
        clearStates();
    }
}

void EqSection::process(float* const* channels, int numChannels, int numSamples) noexcept
{
    // Until the first design the coefficients are the identity: nothing to do.
    if (!designed || numSamples <= 0)
        return;

    const int count = std::min(numChannels, getNumChannels());
    for (int ch = 0; ch < count; ++ch)
    {
        float* data = channels[ch];
        if (data == nullptr)
            continue;

        auto& state = states[(std::size_t) ch];
        tickSection(state, coefficients, data, data, numSamples);

        // One NaN or infinity from upstream would otherwise stay in the recursion for good.
        if (!std::isfinite(state.s1 + state.s2 + state.x1 + state.x2))
            state = SvfState{};
    }
}

void EqSection::clearStates() noexcept
{
    std::fill(states.begin(), states.end(), SvfState{});
}

} // namespace tarnwick
