#include "send/widgets/ClickableLabel.h"

namespace tarnwick
{

ClickableLabel::ClickableLabel() : juce::Label({}, {}) {}

ClickableLabel::~ClickableLabel() = default;

void ClickableLabel::mouseUp(const juce::MouseEvent&)
{
    // Run a copy: the action may replace onClick or delete this label.
    if (onClick)
    {
        const auto action = onClick;
        action();
    }
}

} // namespace tarnwick
