// After a state restore the host sees each parameter's restored value, also
// where the host had left a switch or choice between two steps of it.
#include "EditionSupport.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{

TEST(RestoredValues, HostSeesTheRestoredValueOfEverySwitchAndChoice)
{
    for (const auto& bundle : {bundles::sendVorn(), bundles::receiverVorn(), bundles::sendBase(),
                               bundles::receiverBase()})
    {
        SCOPED_TRACE(bundle.getFileName().toStdString());
        auto plugin = load(bundle);
        int stepped = 0;
        for (const auto& p : plugin->getParameters())
        {
            const int steps = plugin->getInstance().getHostedParameter(p.index)->getNumSteps();
            if (steps < 2 || steps > 100)
                continue; // not a switch or a choice
            ++stepped;
            const float step = 1.0f / (float) (steps - 1);
            // A state with the parameter at one end, and one at the other.
            const auto low = [&]
            {
                plugin->setParameter(p.id, 0.0f);
                return plugin->getState();
            }();
            const auto high = [&]
            {
                plugin->setParameter(p.id, 1.0f);
                return plugin->getState();
            }();

            struct Case
            {
                float offGrid; // what the host had set
                const juce::MemoryBlock* state;
                float restored; // what it must see after the restore
            };
            const Case cases[] = {
                {0.23f * step, &low, 0.0f}, // the same step as the state's
                {1.0f - 0.23f * step, &high, 1.0f},
                {0.23f * step, &high, 1.0f}, // another step
                {1.0f - 0.23f * step, &low, 0.0f},
            };
            for (const auto& c : cases)
            {
                SCOPED_TRACE(p.name + " at " + juce::String(c.offGrid));
                plugin->setParameter(p.id, c.offGrid);
                plugin->setState(*c.state);
                EXPECT_EQ(plugin->getParameter(p.id).value, c.restored);
            }
        }
        EXPECT_GT(stepped, 0);
    }
}

} // namespace tarnwick::test
