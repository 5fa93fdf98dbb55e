// A Send of either edition whose level bus cannot be opened: it registers
// nowhere and publishes nothing, but still delays its audio by the lookahead
// it reports, keeps its meter as it was and saves its state.
#include "BusTestSupport.h"
#include "ProcessorTestSupport.h"
#include "send-base/processor/TarnwickSendAudioProcessor.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
// Empty fixture; TYPED_TEST_SUITE runs each test in it once for each edition in Editions.
template <typename Processor> class SendWithoutBus : public ::testing::Test
{
};
using Editions =
    ::testing::Types<vorn::TarnwickSendAudioProcessor, base::TarnwickSendAudioProcessor>;
TYPED_TEST_SUITE(SendWithoutBus, Editions);
} // namespace

TYPED_TEST(SendWithoutBus, AudioIsOnlyDelayedByTheLookaheadItReports)
{
    const auto suffix = test::uniqueSuffix("send_no_bus");
    // Made before the processor with the same suffix, so the processor's level bus under that
    // suffix is not mapped and it gets no registry entry, as the next two checks show.
    test::RefusedObject refused(suffix, busSizeBytes);
    TypeParam processor(suffix);
    EXPECT_FALSE(processor.getLevelBus().isMapped());
    EXPECT_EQ(processor.getRegistration().ownEntry(), nullptr);

    test::FakePlayHead head;
    processor.setPlayHead(&head);
    processor.setLookaheadMs(20);
    processor.prepareToPlay(48000.0, 512);
    const int delay = processor.getLatencySamples();
    // 20 ms at 48 kHz is 960 samples.
    ASSERT_EQ(delay, 960);

    // The reference carries samples across blocks, so each expected block holds the input from 960
    // samples earlier, silence at the start.
    test::ReferenceDelay reference(2, delay);
    juce::Random random(3);
    juce::MidiBuffer midi;
    for (int k = 0; k < 10; ++k)
    {
        SCOPED_TRACE("block " + std::to_string(k));
        juce::AudioBuffer<float> buffer(2, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample(c, i, random.nextFloat() - 0.5f);
        auto delayed = buffer;
        reference.process(delayed);
        // Block 6 takes the bypassed path, which must delay by the same amount or every later
        // block would stop matching the reference.
        if (k == 6)
            processor.processBlockBypassed(buffer, midi);
        else
            processor.processBlock(buffer, midi);
        ASSERT_TRUE(test::sameAudio(buffer, delayed));
        EXPECT_EQ(processor.getInputLevel(), 0.0f) << "no measurement without the bus";
        head.position += 512;
    }

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    // Restored under the same suffix, so it also runs without a bus; the saved lookahead must
    // still come back as 20.
    TypeParam restored(suffix);
    restored.setStateInformation(state.getData(), (int) state.getSize());
    EXPECT_EQ(restored.getLookaheadMs(), 20);
}
