/*
 * Designs a band's filter in three steps, all writing one MatchedDesign. setAnalogPrototype gives
 * the band type's normalised analog response. matchPolesAndZeros maps its zeros and poles into the
 * z-plane as C and A. fitCorrectionFir reads C and A back to fit the taps B that restore the
 * prototype's magnitude.
 */
#include "send/dsp/EqDesign.h"

#include <cmath>
#include <numbers>

namespace tarnwick
{

AnalogPrototype setAnalogPrototype(EqBandType kind, double gainDb, double q)
{
    // a is 10^(gainDb/40). At the centre the peak's magnitude is (a/q)/(1/(aq)) = a², so 12 dB
    // gives a ≈ 1.995 and a² ≈ 3.98, which is 12 dB again.
    const double a = std::pow(10.0, gainDb * 0.025);
    const double rootA = std::sqrt(a);

    switch (kind)
    {
    case EqBandType::Peak:
        return {1.0, a / q, 1.0, 1.0 / (a * q), 1.0};
    // Each shelf reaches a² at one end: the low shelf at s = 0, the high shelf as s grows (n2/d2 =
    // a/(1/a)).
    case EqBandType::LowShelf:
        return {a * a, a * rootA / q, a, rootA / q, a};
    case EqBandType::HighShelf:
        return {1.0, rootA / q, a, rootA / (a * q), 1.0 / a};
    case EqBandType::LowPass:
        return {1.0, 0.0, 0.0, 1.0 / q, 1.0};
    case EqBandType::HighPass:
        return {0.0, 0.0, 1.0, 1.0 / q, 1.0};
    case EqBandType::BandPass:
        return {0.0, 1.0 / q, 0.0, 1.0 / q, 1.0};
    case EqBandType::Notch:
        return {1.0, 0.0, 1.0, 1.0 / q, 1.0};
    // Any other kind, Off included, mirrors the denominator in its numerator, so its magnitude is
    // 1 everywhere.
    default:
        return {1.0, -1.0 / q, 1.0, 1.0 / q, 1.0};
    }
}

namespace
{

struct MatchedPair
{
    double e = 0.0;
    double f = 0.0;
};

// Roots of p0 + p1*s + p2*s^2, mapped to 1 + e*z^-1 + f*z^-2.
MatchedPair matchQuadratic(double p0, double p1, double p2, double omega)
{
    // Roots s = (-p1 ± r)/(2 p2) give (1 - z1 z^-1)(1 - z2 z^-1) with z = e^(s omega). The
    // high-pass s² has r = 0 and z1 = z2 = 1, so e = -2 and f = 1: a double zero at DC.
    if (p2 != 0.0)
    {
        const double discriminant = p1 * p1 - 4.0 * p0 * p2;
        if (discriminant >= 0.0)
        {
            const double r = std::sqrt(discriminant);
            const double z1 = std::exp(-(r + p1) / (2.0 * p2) * omega);
            const double z2 = std::exp(-(p1 - r) / (2.0 * p2) * omega);
            return {-z1 - z2, z1 * z2};
        }
        // Complex roots form a conjugate pair: e is minus twice the real part, f the squared
        // modulus.
        const double radius = std::exp(-p1 / (2.0 * p2) * omega);
        const double theta = -std::sqrt(-discriminant) / (2.0 * p2) * omega;
        const double re = radius * std::cos(theta);
        const double im = radius * std::sin(theta);
        return {-2.0 * re, im * im + re * re};
    }
    // A linear polynomial has the single root -p0/p1; a constant leaves the factor at 1.
    if (p1 != 0.0)
        return {-std::exp(-(p0 / p1) * omega), 0.0};
    return {};
}

} // namespace

void matchPolesAndZeros(MatchedDesign& design, const AnalogPrototype& prototype, double frequency,
                        double sampleRate)
{
    // s is normalised to the band's frequency, so exp(s T) becomes exp(s omega).
    const double omega = 2.0 * std::numbers::pi * frequency / sampleRate;

    const auto zeros = matchQuadratic(prototype.n0, prototype.n1, prototype.n2, omega);
    design.c0 = 1.0;
    design.c1 = zeros.e;
    design.c2 = zeros.f;

    const auto poles = matchQuadratic(1.0, prototype.d1, prototype.d2, omega);
    design.a1 = poles.e;
    design.a2 = poles.f;
}

void fitCorrectionFir(MatchedDesign& design, const AnalogPrototype& p, double frequency,
                      double sampleRate)
{
    const auto& d = design;
    // The magnitude B needs at f: the prototype's divided by that of C/A, whose squares are
    // written in phi = sin²(πf/fs).
    const auto requiredMagnitude = [&](double f)
    {
        const double w = f / frequency;
        const double s = std::sin(std::numbers::pi * f / sampleRate);
        const double phi = s * s;

        const double num = p.n0 - p.n2 * w * w;
        const double den = 1.0 - p.d2 * w * w;
        const double analog =
            (num * num + (p.n1 * w) * (p.n1 * w)) / (den * den + (p.d1 * w) * (p.d1 * w));

        const double zeroSum = d.c0 + d.c1 + d.c2;
        const double zeros = zeroSum * zeroSum -
                             4.0 * (d.c0 * d.c1 + 4.0 * d.c0 * d.c2 + d.c1 * d.c2) * phi +
                             16.0 * d.c0 * d.c2 * phi * phi;
        const double poleSum = 1.0 + d.a1 + d.a2;
        const double poles = poleSum * poleSum - 4.0 * (d.a1 + 4.0 * d.a2 + d.a1 * d.a2) * phi +
                             16.0 * d.a2 * phi * phi;
        return std::sqrt(analog * poles / zeros);
    };

    // fs/44100 pins B near DC; fs/6 and fs/3 put phi at 0.25 and 0.75.
    const double h0 = requiredMagnitude(sampleRate / 44100.0);
    const double h1 = requiredMagnitude(sampleRate / 6.0);
    const double h2 = requiredMagnitude(sampleRate / 3.0);

    const double b1 = (h0 - std::sqrt(h0 * h0 - 2.0 * h1 * h1 + 2.0 * h2 * h2)) / 2.0;
    const double b2 = (3.0 * (h0 - b1) -
                       std::sqrt(12.0 * h1 * h1 - 3.0 * h0 * h0 - 6.0 * h0 * b1 - 3.0 * b1 * b1)) /
                      6.0;
    // The taps sum to h0, B's gain at z = 1.
    const double b0 = h0 - b1 - b2;

    // A negative radicand (or a zero on the unit circle) has no real fit: run uncorrected rather
    // than feed NaN into the filter.
    if (!std::isfinite(b0) || !std::isfinite(b1) || !std::isfinite(b2))
    {
        design.b0 = 1.0;
        design.b1 = 0.0;
        design.b2 = 0.0;
        design.valid = false;
        return;
    }

    design.b0 = b0;
    design.b1 = b1;
    design.b2 = b2;
    design.valid = true;
}

void designMatchedBiquad(MatchedDesign& design, double frequency, double gainDb, double q,
                         EqBandType kind, double sampleRate)
{
    // The negated test also rejects NaN and a non-positive q.
    if (!(frequency > 0.0) || !(sampleRate > 0.0) || !(q > 0.0))
    {
        design = MatchedDesign{};
        return;
    }

    const auto prototype = setAnalogPrototype(kind, gainDb, q);
    // Must precede the fit, which reads C and A from design.
    matchPolesAndZeros(design, prototype, frequency, sampleRate);
    fitCorrectionFir(design, prototype, frequency, sampleRate);
}

} // namespace tarnwick
