#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarnwick::sheet
{

/** A contact sheet being filled: sections of captioned cells, laid out left to right. */
class Sheet
{
public:
    Sheet(int width, const juce::String& title, juce::Font captionFont);

    /** Starts a new section under everything placed so far. */
    void section(const juce::String& heading);

    /** Paints the component (with its children) into the next cell, captioned below. */
    void add(juce::Component& component, const juce::String& caption);

    /** Paints whatever draw does into the next cell of the given size, captioned below. */
    void add(int width, int height, const std::function<void(juce::Graphics&)>& draw,
             const juce::String& caption);

    juce::Image finish() const;

private:
    struct Cell
    {
        juce::Image image;
        juce::Point<int> position;
        juce::String caption;
    };

    juce::Image capture(int width, int height, const std::function<void(juce::Graphics&)>& draw);

    int width;
    juce::String title;
    juce::Font font;
    std::vector<Cell> cells;
    std::vector<std::pair<juce::String, int>> headings;
    int x = 0, y = 0, rowHeight = 0;
};

} // namespace tarnwick::sheet
