#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace tarnwick::base
{

/**
    Four radio toggles, each under its number label ("1" to "4"), that choose the index of a
    choice parameter: a click sets the parameter inside a change gesture, and the buttons follow
    the parameter when it changes elsewhere (automation, state, the assignment counter).

    The parameter's listener may run on the audio thread, so it only stores the index; the
    buttons take it on the message thread, from a poll there and, for changes made on the
    message thread itself, from an update posted at once. Nothing is posted from another
    thread, and nothing is left to run once the selector is gone.
*/
class ChannelSelectorComponent : public juce::Component,
                                 public juce::Button::Listener,
                                 public juce::AudioProcessorValueTreeState::Listener,
                                 private juce::AsyncUpdater,
                                 private juce::Timer
{
public:
    static constexpr int numButtons = 4;
    static constexpr int radioGroupId = 1001;
    static constexpr int margin = 4;
    static constexpr int labelHeight = 20;
    /** How often the buttons look for a change made off the message thread. */
    static constexpr int pollHz = 30;

    ChannelSelectorComponent(juce::AudioProcessorValueTreeState& state,
                             const juce::String& parameterID, const juce::String& buttonPrefix);
    ~ChannelSelectorComponent() override;

    void paint(juce::Graphics&) override {}
    void resized() override;

    void buttonClicked(juce::Button*) override;
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    /** Shows the stored index on the buttons at the next message-loop turn (message thread). */
    void updateButtonStates();

    juce::ToggleButton& getButton(int index) { return *buttons[index]; }
    juce::Label& getLabel(int index) { return *labels[index]; }
    int getCurrentIndex() const noexcept { return currentIndex.load(); }

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void showCurrentIndex();

    juce::OwnedArray<juce::ToggleButton> buttons;
    juce::OwnedArray<juce::Label> labels;
    juce::AudioProcessorValueTreeState& state;
    juce::String parameterID;
    juce::AudioParameterChoice* parameter = nullptr;
    std::atomic<int> currentIndex{0};
    int shownIndex = -1;                                              // none shown
    const std::thread::id messageThread = std::this_thread::get_id(); // constructed there

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChannelSelectorComponent)
};

/** The base Send's bus selector: buttons "Send0" to "Send3". */
class SendSelectorComponent : public ChannelSelectorComponent
{
public:
    SendSelectorComponent(juce::AudioProcessorValueTreeState& state,
                          const juce::String& parameterID)
        : ChannelSelectorComponent(state, parameterID, "Send")
    {
    }
};

/** The base Receiver's receive-channel selector: buttons "Receiver0" to "Receiver3". */
class ReceiverSelectorComponent : public ChannelSelectorComponent
{
public:
    ReceiverSelectorComponent(juce::AudioProcessorValueTreeState& state,
                              const juce::String& parameterID)
        : ChannelSelectorComponent(state, parameterID, "Receiver")
    {
    }
};

} // namespace tarnwick::base
