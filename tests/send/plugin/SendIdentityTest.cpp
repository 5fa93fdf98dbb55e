// What a host learns about the loaded Send before it runs any audio.
#include "SendPluginSupport.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{

TEST(SendPluginIdentity, NameVendorVersionAndCategory)
{
    auto send = loadSend();
    const auto description = send->getInstance().getPluginDescription();
    EXPECT_EQ(description.name, "SEND+TarnwickVORN");
    EXPECT_EQ(description.manufacturerName, "Tarnwick DSP");
    EXPECT_EQ(description.version, "3.0.1");
    EXPECT_FALSE(description.isInstrument);

    EXPECT_EQ(description.category, "Fx|Tools");
}

} // namespace tarnwick::test
