#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** Whether the component is visible in a window: what Component::isShowing answers, except
    that a minimised window counts as shown. Asking the window system about minimisation
    costs a round trip to the X server, too much for every display refresh; refreshing a
    meter in a minimised window costs nothing visible. */
inline bool isOnScreen(const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return component.getPeer() != nullptr;
}

} // namespace tarnwick
