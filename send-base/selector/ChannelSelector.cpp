/*
 * Keeps four radio toggles in step with a choice parameter's index. Clicks write the parameter and
 * post a redraw; parameterChanged only stores the index in currentIndex and posts only when
 * already on the message thread, leaving other threads' changes to the timer. Both the posted
 * update and the timer end in showCurrentIndex, which records shownIndex so the poll can tell when
 * the buttons are stale.
 */
#include "send-base/selector/ChannelSelector.h"

#include <thread>

namespace tarnwick::base
{

ChannelSelectorComponent::ChannelSelectorComponent(juce::AudioProcessorValueTreeState& s,
                                                   const juce::String& id,
                                                   const juce::String& buttonPrefix)
    : state(s), parameterID(id)
{
    for (int i = 0; i < numButtons; ++i)
    {
        auto* button = buttons.add(std::make_unique<juce::ToggleButton>());
        button->setClickingTogglesState(true);
        button->setRadioGroupId(radioGroupId);
        button->setName(buttonPrefix + juce::String(i));
        button->addListener(this);
        addAndMakeVisible(button);

        auto* label = labels.add(
            std::make_unique<juce::Label>("label" + juce::String(i), juce::String(i + 1)));
        label->setJustificationType(juce::Justification::centred);
        addAndMakeVisible(label);
    }

    // A missing or non-choice parameter leaves this null: no poll starts and clicks are ignored.
    parameter = dynamic_cast<juce::AudioParameterChoice*>(state.getParameter(parameterID));
    if (parameter != nullptr)
    {
        currentIndex = parameter->getIndex();
        showCurrentIndex();
        startTimerHz(pollHz);
    }

    state.addParameterListener(parameterID, this);
}

ChannelSelectorComponent::~ChannelSelectorComponent()
{
    // Listener, timer and pending update are all cut off before the buttons go, so no callback
    // reaches a freed button.
    state.removeParameterListener(parameterID, this);
    stopTimer();
    cancelPendingUpdate();
    for (auto* button : buttons)
        button->removeListener(this);
    buttons.clear();
    labels.clear();
}

void ChannelSelectorComponent::resized()
{
    // With the editor's 249 x 60 bounds, width = (249 - 16 - 4) / 4 = 57, columns start at 4, 65,
    // 126 and 187, and buttons are 60 - 20 - 8 = 32 pixels tall.
    const int width = (getWidth() - margin * numButtons - margin) / numButtons;
    int x = margin;

    for (int i = 0; i < numButtons; ++i)
    {
        labels[i]->setBounds(x, margin, width, labelHeight);
        buttons[i]->setBounds(x, margin + labelHeight, width,
                              getHeight() - labelHeight - 2 * margin);
        x += width + margin;
    }
}

void ChannelSelectorComponent::buttonClicked(juce::Button* button)
{
    // indexOf gives -1 for a button that is not one of these four.
    const int index = buttons.indexOf(dynamic_cast<juce::ToggleButton*>(button));
    if (index < 0 || parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    // Index 2 of four choices becomes 2 / 3 in the normalised range.
    parameter->setValueNotifyingHost(parameter->convertTo0to1((float) index));
    parameter->endChangeGesture();

    currentIndex = index;
    updateButtonStates();
}

void ChannelSelectorComponent::parameterChanged(const juce::String& id, float)
{
    if (id != parameterID || parameter == nullptr)
        return;

    // Any thread; a host's automation arrives on its audio thread. Only the store happens here.
    currentIndex = parameter->getIndex();

    // The framework's own message-thread test takes a lock; this one does not.
    if (std::this_thread::get_id() == messageThread)
        updateButtonStates();
}

void ChannelSelectorComponent::updateButtonStates()
{
    // Posted rather than applied: inside a click the radio group is still switching buttons.
    triggerAsyncUpdate();
}

void ChannelSelectorComponent::handleAsyncUpdate()
{
    showCurrentIndex();
}

void ChannelSelectorComponent::timerCallback()
{
    if (currentIndex.load() != shownIndex)
        showCurrentIndex();
}

void ChannelSelectorComponent::showCurrentIndex()
{
    // dontSendNotification keeps this from calling buttonClicked and writing the parameter back.
    shownIndex = currentIndex.load();
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState(i == shownIndex, juce::dontSendNotification);
}

} // namespace tarnwick::base
