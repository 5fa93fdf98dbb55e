#pragma once

#include <cstdint>

namespace tarnwick
{

enum class EqBandType : std::int32_t
{
    Off = 0,
    LowPass = 1,
    HighPass = 2,
    BandPass = 3,
    Notch = 4,
    LowShelf = 5,
    HighShelf = 6,
    Peak = 7
};

// H(s) = (n0 + n1*s + n2*s^2) / (1 + d1*s + d2*s^2), s normalised to the band's angular frequency.
struct AnalogPrototype
{
    double n0 = 1.0;
    double n1 = 0.0;
    double n2 = 0.0;
    double d1 = 0.0;
    double d2 = 0.0;
};

// Response C(z) * B(z) / A(z): matched zeros C, matched poles A, and a three-tap correction B
// that pins the magnitude to the prototype's at three frequencies.
struct MatchedDesign
{
    double c0 = 1.0, c1 = 0.0, c2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    bool valid = false;
};

AnalogPrototype setAnalogPrototype(EqBandType kind, double gainDb, double q);

// Maps the prototype's zeros and poles into the z-plane with z = exp(s T).
void matchPolesAndZeros(MatchedDesign& design, const AnalogPrototype& prototype, double frequency,
                        double sampleRate);

// Fits B so the band's magnitude equals the prototype's at fs/44100, fs/6 and fs/3. Leaves B at
// 1 and the design invalid when the fit has no real solution.
void fitCorrectionFir(MatchedDesign& design, const AnalogPrototype& prototype, double frequency,
                      double sampleRate);

// A non-positive frequency or sample rate yields the pass-through design.
void designMatchedBiquad(MatchedDesign& design, double frequency, double gainDb, double q,
                         EqBandType kind, double sampleRate);

} // namespace tarnwick
