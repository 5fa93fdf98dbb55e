#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick
{

/**
    What every processor of the suite answers the host the same way: one
    stereo (or mono) main bus in and out of the same width, no MIDI, no tail,
    one program. The editions add their parameters, audio and editors.
*/
class SuiteProcessor : public juce::AudioProcessor
{
public:
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    // Hosts and validators expect every program to have a name.
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

protected:
    SuiteProcessor();

    /** A parameter of the tree by ID, of the type the layout gave it. */
    template <typename Parameter>
    static Parameter* parameterAs(juce::AudioProcessorValueTreeState& tree, const char* id)
    {
        auto* parameter = dynamic_cast<Parameter*>(tree.getParameter(id));
        jassert(parameter != nullptr);
        return parameter;
    }
};

} // namespace tarnwick
