#pragma once

#include "tools/resource-generator/Palette.h"

namespace tarnwick::gen
{

/** A filmstrip whose frames share a pre-rendered static part. frame() only composites the
    moving parts, so it may run on several threads once the strip is constructed. */
class Filmstrip
{
public:
    virtual ~Filmstrip() = default;
    virtual juce::Image frame(int index) const = 0;
};

/** Rotary knob: a track arc, a value arc in the accent colour and a pointer that sweep
    together from 7:30 to 4:30 over frames 0 to lastFrame. */
class KnobStrip final : public Filmstrip
{
public:
    KnobStrip(int width, int height, const Edition& edition, int lastFrame, bool scaleTicks);
    juce::Image frame(int index) const override;

private:
    int lastFrame;
    juce::Colour accent;
    juce::Point<float> centre;
    float radius, trackRadius, faceRadius;
    juce::Image base;
};

/** Level meter column (-60 to 0 dB, bottom to top) whose lit part rises over the frames. */
class LevelMeterStrip final : public Filmstrip
{
public:
    LevelMeterStrip(int width, int height);
    juce::Image frame(int index) const override;

private:
    int width, height;
    juce::Image base;
};

/** Threshold handle drawn over a level meter: a fader cap that climbs the column, shading the
    gated range beneath it. */
class GateHandleStrip final : public Filmstrip
{
public:
    GateHandleStrip(int width, int height, const Edition& edition);
    juce::Image frame(int index) const override;

private:
    int width, height;
    juce::Colour accent;
};

/** Gain-reduction meter: an arc scale, a band that fills from the rest position and a needle.
    Frames 0 to 85 span 22 dB to 0 dB of reduction; later frames lean past the rest mark. */
class ReductionMeterStrip final : public Filmstrip
{
public:
    ReductionMeterStrip(int width, int height, const Edition& edition);
    juce::Image frame(int index) const override;

    /** Needle angle of a frame, radians clockwise from 12 o'clock. */
    static float angleForFrame(int index);

private:
    int height;
    float unit;
    juce::Colour accent;
    juce::Point<float> pivot;
    float scaleRadius;
    juce::Image base, overlay;
};

/** Vertical fader cap over a slim track (the base Receiver's threshold). */
class FaderStrip final : public Filmstrip
{
public:
    FaderStrip(int width, int height, const Edition& edition);
    juce::Image frame(int index) const override;

    /** Cap centre of a frame in image pixels. */
    static float capCentreY(int index, int height);

    // How the base Receiver draws its threshold frames: 255 pixels high from the top of the
    // slider's track, its scale 186 pixels high from 33 pixels below that.
    static constexpr int frameHeight = 205;
    static constexpr float drawnHeight = 255.0f;
    static constexpr float scaleTop = 33.0f;
    static constexpr float scaleHeight = 186.0f;

    /** Cap centre of a frame as drawn, in pixels below the top of the slider's track. */
    static float drawnCapY(int index)
    {
        return capCentreY(index, frameHeight) * drawnHeight / (float) frameHeight;
    }

private:
    int width, height;
    juce::Colour accent;
    juce::Image base;
};

/** Vertical fraction of a level column: top and bottom of the travel in image pixels, shared by
    the level meter and the handle drawn over it so the two line up at any drawn size. */
struct ColumnTravel
{
    float top, bottom;
    static ColumnTravel of(int height)
    {
        const auto margin = (float) height * 0.025f;
        return {margin, (float) height - margin};
    }
    float yFor(float fraction) const { return bottom - fraction * (bottom - top); }
};

} // namespace tarnwick::gen
