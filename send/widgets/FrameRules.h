#pragma once

namespace tarnwick::frames
{

// How a control's value picks a filmstrip frame. A value that is not a number picks the first
// frame rather than an undefined one.

/** round(proportion * lastFrame), halves away from zero, limited to 0..lastFrame. */
int rounded(float proportion, int lastFrame);

/** The four positions of a channel knob: small-knob frames 19, 43, 85, 107 for
    round(proportion * 3) = 0..3. */
int fourPosition(float proportion);

/** A gate value in dB (-60 to 0) mapped linearly: trunc((v + 60) / 60 * 128), 0..128. */
int gateFromDb(float valueDb);

/** trunc(proportion * 128), limited to 0..128. */
int proportional(float proportion);

/** A position quantised to steps, then spread over 0..lastSlot:
    trunc(trunc(proportion * steps) * lastSlot / steps). */
int quantised(float proportion, int steps, int lastSlot);

} // namespace tarnwick::frames
