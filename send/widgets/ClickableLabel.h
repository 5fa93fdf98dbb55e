#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarnwick
{

/** A label that runs onClick when the mouse is released over it (the editors' "Manual" link).
    Text, font, colours and onClick come from the editor. */
class ClickableLabel : public juce::Label
{
public:
    ClickableLabel();
    ~ClickableLabel() override;

    void mouseUp(const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClickableLabel)
};

} // namespace tarnwick
