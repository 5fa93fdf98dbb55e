#pragma once

#include "send/dsp/EqDesign.h"

#include <cstddef>
#include <vector>

namespace tarnwick
{

// State-variable realisation of C(z)/A(z), followed by the correction taps B(z).
// The defaults pass audio through unchanged.
struct SvfCoefficients
{
    float g = 1.0f;
    float k = 2.0f;
    float d = 0.25f;
    float m0 = 1.0f;
    float m1 = 2.0f;
    float m2 = 1.0f;
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    bool firEnabled = false;
};

struct SvfState
{
    float s1 = 0.0f; // integrator states
    float s2 = 0.0f;
    float x1 = 0.0f; // correction filter's last two inputs
    float x2 = 0.0f;
};

// Filters numSamples from input to output; the two may be the same buffer.
void tickSection(SvfState& state, const SvfCoefficients& coefficients, float* output,
                 const float* input, int numSamples) noexcept;

class EqSection;

// Runs three sections in series over the channels in place: the same result as each
// section's process over the block in turn, in a fraction of the time.
void processInSeries(EqSection& first, EqSection& second, EqSection& third, float* const* channels,
                     int numChannels, int numSamples) noexcept;

class EqSection
{
public:
    // Allocates one state per channel and returns to pass-through. Not for the audio thread.
    void build(int numChannels);

    // Takes a new design; only the first design after build clears the states, so later
    // redesigns change the response without a click.
    void setDesign(const MatchedDesign& design) noexcept;

    // Filters channels [0, min(numChannels, built channels)) in place; null channels are skipped.
    void process(float* const* channels, int numChannels, int numSamples) noexcept;

    void clearStates() noexcept;

    const SvfCoefficients& getCoefficients() const noexcept { return coefficients; }
    const SvfState& getState(int channel) const { return states[(std::size_t) channel]; }
    int getNumChannels() const noexcept { return (int) states.size(); }
    bool isDesigned() const noexcept { return designed; }

private:
    friend void processInSeries(EqSection&, EqSection&, EqSection&, float* const*, int,
                                int) noexcept;

    SvfCoefficients coefficients;
    std::vector<SvfState> states;
    bool designed = false;
};

} // namespace tarnwick
