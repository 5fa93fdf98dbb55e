#include "send/dsp/EqSection.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{

namespace
{
// One sample of the section. The coefficients come in by value so the loops
// below keep them in registers: they could otherwise alias the audio.
struct Tick
{
    SvfCoefficients c;

    float operator()(SvfState& s, float x) const noexcept
    {
        const float hp = (x - (c.g + c.k) * s.s1 - s.s2) * c.d;
        const float bp = hp * c.g + s.s1;
        s.s1 = 2.0f * bp - s.s1;
        const float lp = bp * c.g + s.s2;
        s.s2 = 2.0f * lp - s.s2;
        const float y = (hp * c.m0 + bp * c.m1) + lp * c.m2;
        if (!c.firEnabled)
            return y;
        const float out = (y * c.b0 + s.x1 * c.b1) + s.x2 * c.b2;
        s.x2 = s.x1;
        s.x1 = y;
        return out;
    }
};
} // namespace

void tickSection(SvfState& state, const SvfCoefficients& coefficients, float* output,
                 const float* input, int numSamples) noexcept
{
    const Tick tick{coefficients};
    SvfState s = state;
    for (int i = 0; i < numSamples; ++i)
        output[i] = tick(s, input[i]);
    state = s;
}

// Two channels in one pass: their recursions are independent, so the
// processor overlaps them instead of waiting on one chain at a time.
static void tickSectionPair(SvfState& stateA, SvfState& stateB, const SvfCoefficients& coefficients,
                            float* a, float* b, int numSamples) noexcept
{
    const Tick tick{coefficients};
    SvfState sa = stateA, sb = stateB;
    for (int i = 0; i < numSamples; ++i)
    {
        a[i] = tick(sa, a[i]);
        b[i] = tick(sb, b[i]);
    }
    stateA = sa;
    stateB = sb;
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
    auto guard = [](SvfState& state)
    {
        // One NaN or infinity from upstream would otherwise stay in the recursion for good.
        if (!std::isfinite(state.s1 + state.s2 + state.x1 + state.x2))
            state = SvfState{};
    };

    int ch = 0;
    if (count >= 2 && channels[0] != nullptr && channels[1] != nullptr &&
        channels[0] != channels[1])
    {
        tickSectionPair(states[0], states[1], coefficients, channels[0], channels[1], numSamples);
        guard(states[0]);
        guard(states[1]);
        ch = 2;
    }
    for (; ch < count; ++ch)
    {
        if (float* data = channels[ch])
        {
            tickSection(states[(std::size_t) ch], coefficients, data, data, numSamples);
            guard(states[(std::size_t) ch]);
        }
    }
}

void EqSection::clearStates() noexcept
{
    std::fill(states.begin(), states.end(), SvfState{});
}

} // namespace tarnwick
