/*
 * Checks that the test target builds with the shared-memory header and JUCE file helpers
 * available.
 */
#include "bus/SharedMemoryBlock.h"
#include <gtest/gtest.h>
// A colon is dropped from the name, so "a:b" becomes "ab".
TEST(Smoke, LegalName) { EXPECT_EQ(juce::File::createLegalFileName("a:b"), "ab"); }
