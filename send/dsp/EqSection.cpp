#include "send/dsp/EqSection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <experimental/simd>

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

namespace
{
namespace stdx = std::experimental;

// One channel per lane: the same arithmetic as Tick on every lane at once.
using Lanes = stdx::native_simd<float>;
constexpr int numLanes = (int) Lanes::size();

struct LaneState
{
    Lanes s1 = 0.0f, s2 = 0.0f, x1 = 0.0f, x2 = 0.0f;
};

struct LaneTick
{
    Lanes gk, g, d, m0, m1, m2, b0, b1, b2;
    bool firEnabled;

    explicit LaneTick(const SvfCoefficients& c)
        : gk(c.g + c.k), g(c.g), d(c.d), m0(c.m0), m1(c.m1), m2(c.m2), b0(c.b0), b1(c.b1), b2(c.b2),
          firEnabled(c.firEnabled)
    {
    }

    Lanes operator()(LaneState& s, Lanes x) const noexcept
    {
        const Lanes hp = (x - gk * s.s1 - s.s2) * d;
        const Lanes bp = hp * g + s.s1;
        s.s1 = 2.0f * bp - s.s1;
        const Lanes lp = bp * g + s.s2;
        s.s2 = 2.0f * lp - s.s2;
        const Lanes y = (hp * m0 + bp * m1) + lp * m2;
        if (!firEnabled)
            return y;
        const Lanes out = (y * b0 + s.x1 * b1) + s.x2 * b2;
        s.x2 = s.x1;
        s.x1 = y;
        return out;
    }
};

LaneState loadLanes(const std::vector<SvfState>& states, int first, int count)
{
    std::array<std::array<float, numLanes>, 4> v{};
    for (int lane = 0; lane < count; ++lane)
    {
        const auto& state = states[(std::size_t)(first + lane)];
        v[0][(std::size_t) lane] = state.s1;
        v[1][(std::size_t) lane] = state.s2;
        v[2][(std::size_t) lane] = state.x1;
        v[3][(std::size_t) lane] = state.x2;
    }
    return {Lanes(v[0].data(), stdx::element_aligned), Lanes(v[1].data(), stdx::element_aligned),
            Lanes(v[2].data(), stdx::element_aligned), Lanes(v[3].data(), stdx::element_aligned)};
}

void storeLanes(const LaneState& lanes, std::vector<SvfState>& states, int first, int count)
{
    for (int lane = 0; lane < count; ++lane)
        states[(std::size_t)(first + lane)] = {lanes.s1[lane], lanes.s2[lane], lanes.x1[lane],
                                               lanes.x2[lane]};
}

bool sharesChannel(float* const* channels, int ch) noexcept
{
    for (int other = 0; other < ch; ++other)
        if (channels[other] == channels[ch])
            return true;
    return false;
}
} // namespace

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
    int ch = 0;
    if (count >= 2 && channels[0] != nullptr && channels[1] != nullptr &&
        channels[0] != channels[1])
    {
        tickSectionPair(states[0], states[1], coefficients, channels[0], channels[1], numSamples);
        ch = 2;
    }
    for (; ch < count; ++ch)
        if (float* data = channels[ch])
            tickSection(states[(std::size_t) ch], coefficients, data, data, numSamples);
}

void processInSeries(EqSection& first, EqSection& second, EqSection& third, float* const* channels,
                     int numChannels, int numSamples) noexcept
{
    const std::array sections{&first, &second, &third};
    const int built = first.getNumChannels();
    const bool uniform =
        std::all_of(sections.begin(), sections.end(),
                    [built](auto* s) { return s->designed && s->getNumChannels() == built; });
    // A null or repeated channel pointer would make the lanes differ from running the sections
    // in turn; no host does that, so it takes the plain way.
    const int count = std::min(numChannels, built);
    bool distinct = true;
    for (int ch = 0; ch < count; ++ch)
        distinct = distinct && channels[ch] != nullptr && !sharesChannel(channels, ch);
    if (!uniform || !distinct)
    {
        for (auto* section : sections)
            section->process(channels, numChannels, numSamples);
        return;
    }
    if (numSamples <= 0)
        return;

    // Each section's recursion is a long chain of dependent steps. With the channels in lanes
    // and the three sections in one loop, three chains run side by side instead of six one
    // after another, and every lane computes exactly what Tick computes.
    const std::array ticks{LaneTick(first.coefficients), LaneTick(second.coefficients),
                           LaneTick(third.coefficients)};
    for (int group = 0; group < count; group += numLanes)
    {
        const int lanes = std::min(numLanes, count - group);
        std::array<LaneState, 3> state;
        for (std::size_t b = 0; b < 3; ++b)
            state[b] = loadLanes(sections[b]->states, group, lanes);

        // Lanes past the last channel repeat it; their results are dropped.
        std::array<float*, numLanes> lane{};
        for (int l = 0; l < numLanes; ++l)
            lane[(std::size_t) l] = channels[group + std::min(l, lanes - 1)];

        for (int i = 0; i < numSamples; ++i)
        {
            Lanes x([&](auto l) { return lane[l][i]; });
            x = ticks[0](state[0], x);
            x = ticks[1](state[1], x);
            x = ticks[2](state[2], x);
            for (int l = 0; l < lanes; ++l)
                lane[(std::size_t) l][i] = x[l];
        }

        for (std::size_t b = 0; b < 3; ++b)
            storeLanes(state[b], sections[b]->states, group, lanes);
    }
}

void EqSection::clearStates() noexcept
{
    std::fill(states.begin(), states.end(), SvfState{});
}

} // namespace tarnwick
