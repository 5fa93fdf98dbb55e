// Saved states no plug-in wrote, restored into every built module through the
// host: refused before parsing, every parameter unchanged, the module alive.
#include "EditionSupport.h"
#include "HostileStates.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{

TEST(HostileState, DeepOrOversizedStatesAreRefusedByEveryModule)
{
    const std::pair<const char*, juce::MemoryBlock> states[] = {
        {"50,000 nested elements", hostile::deeplyNested()},
        {"2 MB", hostile::twoMegabytes()},
    };
    ASSERT_GT(states[0].second.getSize(), 340000u);
    ASSERT_LT(states[0].second.getSize(), 360000u);

    for (const auto& bundle : {bundles::sendVorn(), bundles::receiverVorn(), bundles::sendBase(),
                               bundles::receiverBase()})
    {
        SCOPED_TRACE(bundle.getFileName().toStdString());
        auto plugin = load(bundle);
        const bool isSend = plugin->getName().startsWith("SEND");
        setChoice(*plugin, isSend ? "bus" : "receiver", 2);
        plugin->setParameterPlain(isSend ? "gate" : "threshold", "-30");
        const auto before = plugin->getParameterValues();
        const auto componentBefore = plugin->getComponentState();

        for (const auto& [what, state] : states)
        {
            SCOPED_TRACE(what);
            plugin->setComponentState(state);
            EXPECT_EQ(plugin->getParameterValues(), before);
            EXPECT_TRUE(plugin->getComponentState() == componentBefore);
        }
        Feed{*plugin, [](int, std::int64_t) { return 0.25f; }}.runBlocks(2);
    }
}

} // namespace tarnwick::test
