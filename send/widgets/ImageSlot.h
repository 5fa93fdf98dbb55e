#pragma once

#include "resources/ResourceTable.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tarnwick
{

/** One lazily decoded image resource. A slot decodes its resource at first use and keeps it;
    a missing resource leaves it empty and an undecodable one invalid, and either is looked up
    again at the next use. Message thread only. */
class ImageSlot
{
public:
    /** Makes sure the slot holds the named image; returns it when valid, else null. */
    const juce::Image* load(ResourceLookup lookup, const char* resourceName);

    /** The held image when valid, else null; never loads. */
    const juce::Image* get() const noexcept { return image.isValid() ? &image : nullptr; }

private:
    juce::Image image;
};

/** A filmstrip stored as one resource per frame: prefix + zero-padded frame number + "_png".
    Frames outside first..last are ignored. */
class Filmstrip
{
public:
    Filmstrip(const char* prefix, int digits, int firstFrame, int lastFrame);

    /** Makes sure the frame is decoded; returns it when valid, else null. */
    const juce::Image* load(ResourceLookup lookup, int frame);

    /** Resource name of a frame, e.g. "smallKnob_00043_png". */
    juce::String resourceName(int frame) const;

    int firstFrame() const noexcept { return first; }
    int lastFrame() const noexcept { return last; }

private:
    const char* prefix;
    int digits, first, last;
    std::vector<ImageSlot> slots;
};

} // namespace tarnwick
