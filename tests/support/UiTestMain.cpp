#include "tools/testhost/XDisplaySupport.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Only the typeface the look-and-feels register may answer to "Montserrat": with the
    // system's own copy hidden, a registration that does not last shows up as a wrong font.
    setenv("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 1);

    tarnwick::prepareXDisplayForHosting();
    juce::ScopedJuceInitialiser_GUI gui;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
