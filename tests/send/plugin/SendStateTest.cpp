// The loaded Send's saved state, through the host's state calls.
#include "DamagedStates.h"
#include "DelayedSignal.h"
#include "HostileStates.h"
#include "SendPluginSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace tarnwick::test
{
namespace
{
using namespace std::chrono_literals;

// Restores the plug-in's own state with a different lookahead, as a host
// restoring a project saved with that lookahead does.
void restoreWithLookahead(HostedPlugin& send, const juce::var& lookaheadMs)
{
    auto xml = componentXml(send);
    ASSERT_NE(xml, nullptr);
    if (lookaheadMs.isVoid())
        xml->removeAttribute("lookaheadMs");
    else
        xml->setAttribute("lookaheadMs", lookaheadMs.toString());
    send.setComponentState(stateBlob(*xml));
}
} // namespace

TEST(SendPluginState, RestoringIntoAFreshInstanceGivesBackTheSameBytes)
{
    auto original = loadSend();
    original->setParameterPlain("gate", "-20");
    original->setParameter("compEnabled", 1.0f);
    original->setParameter("preProcess", 1.0f);
    original->setParameter("bus", 2.0f / 3.0f);
    original->setParameterPlain("peakFreq", "2500");
    original->setParameterPlain("highShelfGain", "-6.5");
    restoreWithLookahead(*original, 250);
    ASSERT_EQ(original->waitForLatencySamples(12000, 2000), 12000);

    const auto saved = original->getState();
    auto restored = loadSend();
    restored->setState(saved);
    // Restored while stopped: the lookahead is the latency at once.
    EXPECT_EQ(restored->waitForLatencySamples(12000, 2000), 12000);
    EXPECT_EQ(restored->getParameterValues(), original->getParameterValues());
    EXPECT_TRUE(restored->getState() == saved);

    // The plug-in's own bytes: magic, length, the XML on one line, a zero.
    const auto bytes = pluginStateBytes(*restored);
    ASSERT_GT(bytes.getSize(), 9u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes.begin()), 0x21324356u); // "VC2!"
    const auto length = (size_t) juce::ByteOrder::littleEndianInt(bytes.begin() + 4);
    ASSERT_EQ(bytes.getSize(), 9 + length);
    EXPECT_EQ(bytes[8 + length], 0);
    const auto text = juce::String::fromUTF8(bytes.begin() + 8, (int) length);
    EXPECT_FALSE(text.containsChar('\n'));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters ")) << text;

    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getIntAttribute("lookaheadMs", -1), 250);
    EXPECT_EQ(xml->getNumChildElements(), 17);
    EXPECT_NE(xml->getChildByAttribute("id", "gate"), nullptr);
    EXPECT_EQ(xml->getChildByAttribute("id", "gate")->getDoubleAttribute("value"), -20.0);
}

TEST(SendPluginState, LookaheadIsTakenFromTheStateAndClamped)
{
    struct Case
    {
        juce::var stored; // void: the attribute is absent
        int lookaheadMs;
    };
    const Case cases[] = {{100, 100}, {juce::var(), 0}, {5000, 1000}, {1000, 1000}, {-7, 0}};

    auto send = loadSend();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.toString());
        // Start from another latency each time, so that every change is seen.
        restoreWithLookahead(*send, 20);
        ASSERT_EQ(send->waitForLatencySamples(960, 2000), 960);
        restoreWithLookahead(*send, c.stored);
        EXPECT_EQ(send->waitForLatencySamples(48 * c.lookaheadMs, 2000), 48 * c.lookaheadMs);
        EXPECT_EQ(componentXml(*send)->getIntAttribute("lookaheadMs", -1), c.lookaheadMs);
    }
}

TEST(SendPluginState, DamagedEmptyOrForeignStateChangesNothing)
{
    auto send = loadSend();
    send->setParameterPlain("gate", "-30");
    send->setParameter("eqEnabled", 1.0f);
    send->setParameterPlain("lowShelfGain", "4");
    restoreWithLookahead(*send, 100);
    ASSERT_EQ(send->waitForLatencySamples(4800, 2000), 4800);

    const auto before = send->getComponentState();
    const auto parametersBefore = send->getParameterValues();
    const auto good = stateBlob(*componentXml(*send));

    for (const auto& [what, bytes] : damagedStates(good))
    {
        SCOPED_TRACE(what);
        send->setComponentState(bytes);
        EXPECT_TRUE(send->getComponentState() == before);
        EXPECT_EQ(send->getParameterValues(), parametersBefore);
    }
    EXPECT_EQ(send->getLatencySamples(), 4800);
}

// Found by scripts/fuzz-state.sh. The framework's XML parser, which
// The framework's XML parser loops forever on text after a processing
// instruction inside an element, and reads past the end of text that ends in
// a truncated UTF-8 sequence or character reference: such blobs are refused
// before they reach it, so a damaged project can neither hang nor crash the host.
TEST(SendPluginState, StateTheFrameworkCannotParseSafelyIsRefused)
{
    auto send = loadSend();
    send->setParameterPlain("gate", "-30");
    const auto before = send->getComponentState();
    const auto declaration = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
    for (const auto& text : {declaration + "<Parameters><?x?>y</Parameters>",
                             declaration + "<Parameters lookaheadMs=\"900\">\xff",
                             declaration + "<Parameters lookaheadMs=\"900\">&#x"})
    {
        send->setComponentState(hostile::stateBlob(text));
        EXPECT_TRUE(send->getComponentState() == before);
    }
}

// The framework would turn value="nan" into a NaN parameter: the host would be
// shown NaN, and a NaN "gate" would keep the gate shut for good.
TEST(SendPluginState, ValuesThatAreNotNumbersLeaveEveryParameterInRange)
{
    auto send = loadSend();
    send->setParameter("eqEnabled", 1.0f);
    send->setParameter("compEnabled", 1.0f);
    send->setParameterPlain("highShelfGain", "6");

    auto xml = componentXml(*send);
    ASSERT_NE(xml, nullptr);
    for (const char* id : {"highShelfFreq", "compThreshold", "gate", "bus"})
        xml->getChildByAttribute("id", id)->setAttribute("value", "nan");
    send->setComponentState(stateBlob(*xml));

    for (const auto& p : send->getParameters())
        EXPECT_TRUE(p.value >= 0.0f && p.value <= 1.0f) << p.name << " = " << p.value;

    Feed feed{*send, [](int c, std::int64_t n) { return c == 0 ? 0.5f : (n % 2 ? 0.3f : -0.3f); }};
    feed.runBlocks(4);
    for (const auto& channel : feed.output)
        for (const float x : channel)
            ASSERT_TRUE(std::isfinite(x));
}

// Delay and latency change together, and not while the transport plays: a
// state restored meanwhile waits (here for a prepare, since this Send, with
// no Receiver around, adopts 0 once the audio stops).
TEST(SendPluginState, StateRestoredWhilePlayingWaitsForAPrepare)
{
    auto send = loadSend();
    send->setPlayHeadSamples(0);
    Feed feed{*send, [](int, std::int64_t) { return 0.1f; }};
    auto playFor = [&](std::chrono::milliseconds duration)
    {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until)
        {
            feed.run(512);
            std::this_thread::sleep_for(10ms);
        }
    };

    playFor(50ms);
    restoreWithLookahead(*send, 100);
    playFor(300ms);
    EXPECT_EQ(send->getLatencySamples(), 0);
    EXPECT_EQ(componentXml(*send)->getIntAttribute("lookaheadMs", -1), 100);

    // Still playing, so the timer cannot take the lookahead away meanwhile.
    send->prepare(48000.0, 512, 2);
    EXPECT_EQ(send->getLatencySamples(), 4800);
    const Signal ramp = [](int c, std::int64_t n)
    { return (c == 0 ? 1.0f : -0.5f) * (float) (n + 1) * 1.0e-6f; };
    Feed delayed{*send, ramp};
    delayed.runBlocks(12);
    EXPECT_TRUE(isDelayedBy(delayed.output, ramp, 4800));
}

} // namespace tarnwick::test
