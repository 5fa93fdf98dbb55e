#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarnwick::gen
{

// The editors' dark palette. The flat greys are those the look-and-feels draw combo boxes and
// menus with, so the images sit in the same family as the framework-drawn controls.
namespace palette
{
inline const juce::Colour window{0xff141414};
inline const juce::Colour windowLow{0xff0f0f0f};
inline const juce::Colour panel{0xff1c1c1c};
inline const juce::Colour panelLow{0xff181818};
inline const juce::Colour panelEdge{0xff2c2c2c};
inline const juce::Colour comboBody{0xff1a1a1a};
inline const juce::Colour comboArrowZone{0xff242424};
inline const juce::Colour separator{0xff3a3a3a};
inline const juce::Colour meterFace{0xff353335};
inline const juce::Colour slot{0xff0c0c0c};
inline const juce::Colour bezel{0xff0b0b0b};
inline const juce::Colour text{0xfff2f2f2};
inline const juce::Colour caption{0xffb4b4b4};
inline const juce::Colour dimText{0xff7e7e7e};
inline const juce::Colour warning{0xffffb52e};
inline const juce::Colour linked{0xff4cd97b};
inline const juce::Colour meterLow{0xff2fd07a};
inline const juce::Colour meterMid{0xffe6d24a};
inline const juce::Colour meterHigh{0xffff9a3c};
inline const juce::Colour meterClip{0xffff4d4d};
} // namespace palette

/** What tells the two editions apart: the accent of lit controls and value arcs. */
struct Edition
{
    juce::Colour accent;
    juce::String tag; // shown beside the product name; empty for the base edition
};

inline const Edition vornEdition{juce::Colour{0xffffb52e}, "VORN"};
inline const Edition baseEdition{juce::Colour{0xff35c2d6}, {}};

} // namespace tarnwick::gen
