// All four modules in one host process. Each module carries its own copy of
// classes whose names the others use too, with other layouts; only their VST3
// entry points are visible, so none may reach into another's code.
//
// The host is a tarnwick-testhost process rather than this one, so that only
// what the modules do decides the test, not how the host process ends: with
// four modules loaded, the test host's exit sometimes races its message thread
// (HostRuntime::~HostRuntime against the loop's own shutdown).
#include "ReceiverPluginSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick::test
{
namespace
{
constexpr int blocks = 16;

struct Module
{
    const char* key;
    juce::File bundle;
    const char* name;
    bool isSend;
};

const Module modules[] = {
    {"sendVorn", bundles::sendVorn(), "SEND+TarnwickVORN", true},
    {"receiverVorn", bundles::receiverVorn(), "RECEIVE+TarnwickVORN", false},
    {"sendBase", bundles::sendBase(), "SEND-Tarnwick", true},
    {"receiverBase", bundles::receiverBase(), "RECEIVE-Tarnwick", false},
};

// A folder of its own for the host's output files, removed afterwards.
struct TempFolder
{
    const juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getNonexistentChildFile("tarnwick-modules", "", false);
    TempFolder() { file.createDirectory(); }
    ~TempFolder() { file.deleteRecursively(); }
};

std::string quoted(const juce::File& f)
{
    return "\"" + f.getFullPathName().toStdString() + "\"";
}

// Interleaved stereo floats as the host wrote them.
std::vector<float> readRaw(const juce::File& file)
{
    juce::MemoryBlock data;
    EXPECT_TRUE(file.loadFileAsData(data)) << file.getFullPathName();
    juce::MemoryInputStream in(data, false);
    std::vector<float> samples(data.getSize() / sizeof(float));
    for (auto& x : samples)
        x = in.readFloat(); // little-endian
    return samples;
}

// Loads the modules into the host in the given order, each checked to be
// itself, plays them side by side from one timeline (loud Sends, constant
// Receivers), and unloads them in the reverse order.
void loadPlayAndUnload(HostProcess& host, const std::vector<const Module*>& order,
                       const juce::File& folder)
{
    const auto start = std::to_string(freshTimeline());
    for (const auto* m : order)
    {
        const auto printed =
            host.run("load " + quoted(m->bundle) + " as " + m->key + "\nplayhead samples " + start +
                     (m->isSend ? "\nsignal sine 440 0.8" : "\nsignal dc 0.25") + "\noutput raw " +
                     quoted(folder.getChildFile(juce::String(m->key) + ".raw")));
        EXPECT_EQ(field(printed, "name"), m->name);
    }
    host.run("runall " + std::to_string(blocks));
    for (const auto* m : order)
        host.run("use " + std::string(m->key) + "\noutput none");

    for (const auto* m : order)
    {
        SCOPED_TRACE(m->name);
        const auto out = readRaw(folder.getChildFile(juce::String(m->key) + ".raw"));
        ASSERT_EQ(out.size(), (size_t) (2 * 512 * blocks));
        for (const float x : out)
            ASSERT_TRUE(std::isfinite(x));
        if (m->isSend)
        {
            // No lookahead: a Send passes its audio as it came.
            EXPECT_NEAR(
                out[2 * 100],
                0.8f * std::sin(2.0f * juce::MathConstants<float>::pi * 440.0f * 100.0f / 48000.0f),
                1.0e-6f);
        }
        else
        {
            // Every Receiver meets every Send: both are ducked by the end.
            EXPECT_EQ(out.front(), 0.25f);
            EXPECT_LT(out.back(), 0.25f);
        }
    }

    for (auto m = order.rbegin(); m != order.rend(); ++m)
        EXPECT_EQ(field(host.run("unload " + std::string((*m)->key)), "unloaded"), (*m)->key);
    // Still answering with every module gone.
    EXPECT_EQ(host.run("echo alive"), "alive\n");
}
} // namespace

TEST(AllModules, LoadPlayAndUnloadSideBySideInOneProcess)
{
    const TempFolder folder;
    HostProcess host;
    loadPlayAndUnload(host, {&modules[0], &modules[1], &modules[2], &modules[3]}, folder.file);
}

} // namespace tarnwick::test
