#pragma once

#include "resources/ResourceTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarnwick::editorParts
{

/** The value box of every editor slider: no outline, on 0xFF1A1A1A. */
void setValueBoxColours(juce::Slider&);

/** A rotary knob with an editable value box below it, drawn by the look-and-feel by its name;
    the suffix only when not empty. Made a visible child of the editor. */
void setupKnob(juce::Component& editor, juce::Slider&, const char* name, int textBoxWidth,
               const juce::String& suffix, juce::LookAndFeel*);

/** A toggle without text that the look-and-feel draws as an image chosen by its name. */
void setupToggle(juce::Component& editor, juce::ToggleButton&, const juce::String& name,
                 juce::LookAndFeel*);

/** A centred label in the look-and-feel's font and colours. */
void setupLabel(juce::Component& editor, juce::Label&, const juce::String& text,
                juce::LookAndFeel*);

/** Binds the control to the parameter; a parameter the processor lacks leaves the control
    unbound and the attachment null. */
template <typename Attachment, typename Control>
void attachIfPresent(std::unique_ptr<Attachment>& attachment,
                     juce::AudioProcessorValueTreeState& tree, const char* id, Control& control)
{
    if (tree.getParameter(id) != nullptr)
        attachment = std::make_unique<Attachment>(tree, id, control);
}

/** Paints the editor's background resource stretched over it. The image is decoded at the
    first paint that finds the resource and kept, valid or not; without it the editor is filled
    with its inherited window background colour, and so it is when the image does not decode,
    unless fillWhenUndecodable is false (the background is then left undrawn). */
void paintBackground(juce::Graphics&, juce::Component& editor, std::unique_ptr<juce::Image>& image,
                     ResourceLookup, const char* name, bool fillWhenUndecodable = true);

/** Switches the editor's window, if it has one, to the software renderer. */
void useSoftwareRenderer(juce::Component& editor);

/** Draws pending repaints at once instead of at the next paint cycle. */
void flushRepaints(juce::Component& editor);

/** Before the editor's look-and-feel goes: closes any open popup menu, takes it from every
    child that uses it and puts the framework's default look-and-feel back. */
void releaseLookAndFeel(juce::Component& editor, const juce::LookAndFeel*);

} // namespace tarnwick::editorParts
