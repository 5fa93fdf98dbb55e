/*
 * Plans lockstep runs of Sends and a Receiver, plays them through a test host process, and
 * computes what the Receiver's output should be. A Schedule turns its stretches and triggers into
 * per-round play-head positions and per-Send levels. referenceOutput feeds these through
 * DuckingReference, while LockstepHost::play turns the same schedule into one host script and
 * reads back the raw file the Receiver wrote; matches then compares the two sample by sample. A
 * LockstepHost loads and prepares every plug-in on construction, and play and setBlockSize share
 * its current blockSize.
 */
#include "LockstepSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tarnwick::test
{

std::string quoted(const juce::File& file)
{
    return "\"" + file.getFullPathName().toStdString() + "\"";
}

std::string number(double value)
{
    char text[32];
    // Nine significant digits are enough for a float written into a script to read back as the
    // same float; 0.25 prints as "0.25".
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

int blocksFor(int samples, int blockSize)
{
    // Ceiling division for a positive block size: 1000 samples in blocks of 512 take 2 blocks.
    return (samples + blockSize - 1) / blockSize;
}

std::int64_t tolerance(int blockSize)
{
    // One and a half blocks, truncated: 768 samples at 512, 193 at 129.
    return (std::int64_t) blockSize * 3 / 2;
}

int appliedLookahead(int ms, int blockSize)
{
    // The cap of 240 blocks in whole milliseconds: at 128 samples, 240 * 128 * 1000 / 48000 = 640
    // ms, so a 1000 ms choice becomes 640 * 48 = 30720 samples.
    const int capMs = 240 * blockSize * 1000 / (int) rate;
    return std::min(ms, capMs) * (int) rate / 1000;
}

int reachBlocks(int lookahead, int blockSize)
{
    // For a lookahead of 9600 samples in blocks of 512: (9600 + 768) / 512 = 20 blocks.
    return (int) ((lookahead + tolerance(blockSize)) / blockSize);
}

::testing::AssertionResult matches(const std::vector<float>& actual,
                                   const std::vector<float>& expected, int blockSize,
                                   float maxError)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << actual.size() << " samples instead of " << expected.size();
    size_t first = 0, largest = 0, count = 0;
    // The negated comparison also counts a NaN sample as a mismatch, because every comparison with
    // NaN is false.
    for (size_t n = 0; n < actual.size(); ++n)
        if (!(std::abs(actual[n] - expected[n]) <= maxError))
        {
            if (count++ == 0)
                first = n;
            // The largest index starts at 0. Any mismatch whose error is not within that sample's
            // error replaces it, so the report names the worst sample found.
            if (!(std::abs(actual[n] - expected[n]) <=
                  std::abs(actual[largest] - expected[largest])))
                largest = n;
        }
    if (count == 0)
        return ::testing::AssertionSuccess();
    auto at = [&](size_t n)
    {
        // Both gains are relative to duckedInput, and the block is the sample index divided by the
        // block size.
        return "sample " + std::to_string(n) + " (block " + std::to_string(n / (size_t) blockSize) +
               "): gain " + std::to_string(DuckingReference::gainDb(actual[n] / duckedInput)) +
               " dB instead of " +
               std::to_string(DuckingReference::gainDb(expected[n] / duckedInput)) + " dB";
    };
    return ::testing::AssertionFailure()
           << count << " samples differ, from " << at(first) << "; the most at " << at(largest);
}

int Schedule::rounds() const
{
    int total = 0;
    for (const auto& stretch : stretches)
        total += stretch.rounds;
    return total;
}

std::vector<std::int64_t> Schedule::positions(int blockSize) const
{
    std::vector<std::int64_t> result;
    for (const auto& stretch : stretches)
        for (int k = 0; k < stretch.rounds; ++k)
            result.push_back((std::int64_t)(stretch.start + (stretch.stopped ? 0 : k)) * blockSize);
    return result;
}

std::vector<std::vector<float>> Schedule::levels() const
{
    // There is one row per bus, each rounds() long, where 0 means silence. at() throws for a
    // trigger outside the schedule, and overlapping triggers keep the larger level.
    std::vector<std::vector<float>> result(buses.size(),
                                           std::vector<float>((size_t) rounds(), 0.0f));
    for (const auto& t : triggers)
        for (int m = t.from; m < t.to; ++m)
            result.at((size_t) t.send).at((size_t) m) =
                std::max(result[(size_t) t.send][(size_t) m], t.level);
    return result;
}

std::vector<float> referenceOutput(const Schedule& run, Edition edition, int blockSize,
                                   int lookahead, int life)
{
    for (const auto& stretch : run.stretches)
        if (stretch.bypassed)
            throw std::logic_error("the reference knows no bypass");
    const auto positions = run.positions(blockSize);
    const auto levels = run.levels();

    DuckingReference reference(edition, rate, quickDuck);
    std::vector<float> output;
    for (int u = 0; u < run.rounds(); ++u)
    {
        const std::int64_t position = positions[(size_t) u];
        float level = 0.0f;
        // Only the last `life` rounds are still held: with life 3 and u 5, t runs from 3 to 5.
        // With keptForever it starts at 0. An event counts when its position is at most a
        // lookahead plus tolerance before this round's position, and at most a tolerance after it.
        for (int t = life > u ? 0 : u - life + 1; t <= u; ++t)
        {
            const std::int64_t at = positions[(size_t) t];
            if (at >= position - lookahead - tolerance(blockSize) &&
                at <= position + tolerance(blockSize))
                for (const auto& send : levels)
                    level = std::max(level, send[(size_t) t]);
        }
        // The envelope gives one gain per sample of the block, applied to the constant input.
        for (const float gain : reference.block(level, blockSize))
            output.push_back(duckedInput * gain);
    }
    return output;
}

LockstepHost::LockstepHost(const juce::File& sendBundle, const juce::File& receiverBundle,
                           int sendCount, int initialBlockSize)
    : sends(sendCount), blockSize(initialBlockSize),
      folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getNonexistentChildFile("tarnwick-lockstep", "", false))
{
    if (!folder.createDirectory())
        throw std::runtime_error("cannot create " + folder.getFullPathName().toStdString());
    std::string script;
    // Each Send is loaded before the Receiver, so the Receiver runs last in every round.
    for (int i = 0; i < sends; ++i)
        script += "load " + quoted(sendBundle) + " as " + sendName(i) + "\n" + prepare();
    script += "load " + quoted(receiverBundle) + " as receiver\n" +
              configureReceiverScript(receiveChoice, quickDuck) + prepare() + "signal dc " +
              number(duckedInput) + "\n";
    host.run(script);
}

LockstepHost::~LockstepHost()
{
    folder.deleteRecursively();
}

std::string LockstepHost::sendName(int i)
{
    return "send" + std::to_string(i);
}

std::string LockstepHost::prepare() const
{
    return "prepare " + number(rate) + " " + std::to_string(blockSize) + " 2\n";
}

void LockstepHost::setBlockSize(int newBlockSize)
{
    // At an unchanged size no plug-in is prepared again.
    if (newBlockSize == blockSize)
        return;
    blockSize = newBlockSize;
    std::string script;
    for (int i = 0; i < sends; ++i)
        script += "use " + sendName(i) + "\n" + prepare();
    host.run(script + "use receiver\n" + prepare());
}

std::vector<std::vector<float>> LockstepHost::play(const Schedule& run, int lookaheadMs)
{
    if ((int) run.buses.size() != sends)
        throw std::invalid_argument("a bus for every Send loaded");
    // This is the latency in samples that the Receiver is expected to report.
    const int lookahead = appliedLookahead(lookaheadMs, blockSize);

    // Once audio has run, a choice reaches the Receiver with its next
    // block. A prepare then puts envelope and delay at rest and forgets
    // what the bus held, and the Receiver alone fills its delay with its
    // input, so that the output shows the gain from the first sample on.
    const auto printed =
        host.run("use receiver\nsetplain lookahead \"" + std::to_string(lookaheadMs) +
                 " ms\"\nplayhead samples " + std::to_string(freshTimeline()) + "\nrun 1\n" +
                 prepare() + "waitlatency " + std::to_string(lookahead) + " 3000\nrun " +
                 std::to_string(lookahead / blockSize + 2));
    // Matching the trailing newline keeps a shorter figure from matching as the prefix of a longer
    // one.
    if (printed.find("latency=" + std::to_string(lookahead) + "\n") == std::string::npos)
        throw std::runtime_error("the Receiver applies another lookahead:\n" + printed);

    // A position the Receiver has not seen before, so nothing from an earlier run lies in its
    // window.
    const auto start = freshTimeline();
    const auto output = folder.getNonexistentChildFile("receiver", ".raw", false);
    std::string script = "use receiver\noutput raw " + quoted(output) + "\n";
    for (int i = 0; i < sends; ++i)
        script += "use " + sendName(i) + "\nset bus " + number(run.buses[(size_t) i] / 3.0) +
                  "\nsignal silence\n";

    std::vector<std::string> plugins;
    for (int i = 0; i < sends; ++i)
        plugins.push_back(sendName(i));
    plugins.push_back("receiver");

    const auto levels = run.levels();
    // These values mirror the state the script has just set: every Send silent, the transport
    // playing, bypass clear.
    std::vector<float> current((size_t) sends, 0.0f);
    bool playing = true, bypassed = false;
    int pending = 0, u = 0;
    // Unchanged rounds are batched into one runall. The batch must be flushed before any command,
    // so that each change lands on its own round.
    auto runPending = [&]
    {
        if (pending > 0)
            script += "runall " + std::to_string(pending) + "\n";
        pending = 0;
    };
    for (const auto& stretch : run.stretches)
    {
        runPending();
        for (const auto& name : plugins)
        {
            script += "use " + name + "\n";
            // A transport command is issued only when this stretch's stopped state differs from
            // the current one.
            if (stretch.stopped == playing)
                script += stretch.stopped ? "transport stop\n" : "transport play\n";
            script += "playhead samples " +
                      std::to_string(start + (std::int64_t) stretch.start * blockSize) + "\n";
        }
        playing = !stretch.stopped;
        if (stretch.bypassed != bypassed)
            script +=
                std::string("use receiver\nset bypass ") + (stretch.bypassed ? "1" : "0") + "\n";
        bypassed = stretch.bypassed;

        for (int k = 0; k < stretch.rounds; ++k, ++u)
        {
            for (int i = 0; i < sends; ++i)
            {
                const float level = levels[(size_t) i][(size_t) u];
                // Only a Send whose level changes gets a signal command, and that flushes the
                // rounds pending before it.
                if (level == current[(size_t) i])
                    continue;
                runPending();
                script += "use " + sendName(i) + "\n" +
                          (level > 0.0f ? "signal dc " + number(level) : "signal silence") + "\n";
                current[(size_t) i] = level;
            }
            ++pending;
        }
    }
    runPending();
    // Playing and no bypass are restored, so the next play starts from the same state.
    if (!playing)
        for (const auto& name : plugins)
            script += "use " + name + "\ntransport play\n";
    if (bypassed)
        script += "use receiver\nset bypass 0\n";
    host.run(script + "use receiver\noutput none");

    // The output is read as two channels, and the file is removed afterwards.
    auto channels = readRaw(output, 2);
    output.deleteFile();
    return channels;
}

} // namespace tarnwick::test
