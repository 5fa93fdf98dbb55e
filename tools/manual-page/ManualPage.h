#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick::manual
{

/** What a module's manual page says besides its table of controls. */
struct PageText
{
    juce::String title;
    juce::String introduction; // HTML paragraphs
};

/** The manual page of a processor: its text and a table of every parameter the host sees, with
    its range, default and unit as the processor itself reports them. */
juce::String makeManualPage(juce::AudioProcessor& processor, const PageText& text);

} // namespace tarnwick::manual
