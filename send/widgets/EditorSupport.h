#pragma once

#include "resources/ResourceTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

/** An editor's background image: looked up at every paint until the resource is found, then
    decoded once and kept, valid or not. Message thread only. */
class EditorBackground
{
public:
    enum class Undecodable
    {
        fill,     // an image that does not decode is painted like a missing one
        drawNone, // it leaves the background undrawn
    };

    EditorBackground(ResourceLookup lookup, const char* resourceName, Undecodable whenUndecodable);

    /** Draws the image stretched over the editor, or fills it with the background colour of the
        editor's look-and-feel while there is none. */
    void paint(juce::Graphics&, const juce::Component& editor);

private:
    void load();

    ResourceLookup lookup;
    const char* resourceName;
    Undecodable whenUndecodable;
    std::unique_ptr<juce::Image> image;
};

/** Switches the editor's window, when it has one, to the framework's software renderer. */
void useSoftwareRenderer(juce::Component& editor);

/** Draws the window's pending repaints now rather than at the next paint cycle. */
void flushPendingRepaints(juce::Component& editor);

/** Closes open menus, takes the look-and-feel off every child that uses it and off the
    framework's default, then deletes it. */
void releaseLookAndFeel(juce::Component& editor, std::unique_ptr<juce::LookAndFeel> lookAndFeel);

} // namespace tarnwick
