#pragma once

#include "BusReadback.h"
#include "PluginBundles.h"
#include "tools/testhost/HostedPlugin.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::test
{

/** The level bus every plug-in module maps. */

/** A fresh instance of a built bundle: stereo, 48 kHz, blocks of 512, no play head. */
std::unique_ptr<HostedPlugin> loadPlugin(const juce::File& bundle);

/** Input sample of a channel at a sample count since the track started. */
using Signal = std::function<float(int channel, std::int64_t sample)>;

/** Plays a signal through a plug-in block by block, as a host's audio thread
    does, and keeps every output sample. */
class Track
{
public:
    Track(HostedPlugin& p, Signal s);

    /** Processes one block of n samples (the prepared block size by default). */
    const juce::AudioBuffer<float>& run(int n = -1);
    void runBlocks(int count);

    HostedPlugin& plugin;
    Signal signal;
    std::int64_t fed = 0;
    std::vector<std::vector<float>> output; // per output channel

private:
    juce::AudioBuffer<float> block;
};

/** A tarnwick-testhost process driven line by line through its standard input,
    as a second host on the same machine. */
class HostProcess
{
public:
    HostProcess();
    ~HostProcess();

    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    /** Runs the commands (separated by newlines) and returns what they printed
        once the last one has finished; throws when one of them fails. */
    std::string run(const std::string& commands);

private:
    std::string readLine();

    int child = -1;
    int toChild = -1;
    int fromChild = -1;
    int markers = 0;
    std::string pending;
};

/** The text after "<key>=" on the first line that has it; empty when none does.
    A key matches at the start of a line or after a dot ("value" finds
    "param.4.value="). */
std::string field(const std::string& text, const std::string& key);

/** The id of an entry with that role that `before` did not hold; 0 when none. */
std::uint64_t newEntryId(const std::vector<RegistryEntry>& before, int role);

/** The Receiver's envelope settings in their own units. */
struct Ducking
{
    float thresholdDb = -35.0f;
    float attackMs = 70.0f;
    float releaseMs = 400.0f;
    float amountDb = 15.0f;
};

/** Sets the Receiver's envelope parameters through the host. */
void setDucking(HostedPlugin& receiver, const Ducking& d);

/**
    The VORN Receiver's gain, worked out independently of the plug-in from the
    envelope's definition: threshold trigger, raised-cosine attack ramp with its
    knee above 70 ms, tabulated release curve, 5 ms one-pole smoother, and a
    gain of envelope times minus the amount in dB.
*/
class DuckingReference
{
public:
    DuckingReference(double sampleRate, const Ducking& settings);

    /** The gain of each sample of one block whose side-chain level is `level`. */
    std::vector<float> block(float level, int numSamples);

    static float gainDb(float gain) { return 20.0f * std::log10(gain); }

private:
    std::array<float, 1025> releaseCurve{};
    float thresholdLinear = 0.0f;
    float gainScaleDb = 0.0f;
    float smoothing = 1.0f;
    double attackRamp = 0.0, releaseRamp = 0.0;
    float target = 0.0f, rampStart = 0.0f, rampValue = 0.0f, envelope = 0.0f;
    double rampPosition = 0.0, rampLength = 0.0;
    bool falling = false;
};

/** A published block: its timeline position and its level. */
struct Published
{
    std::int64_t timeline = 0;
    float level = 0.0f;
};

/** The side-chain level a Receiver at `position` takes from the published blocks:
    the largest level of those that lie in [position - lookahead - tolerance,
    position + tolerance]; tolerance is one and a half blocks. */
float windowLevel(const std::vector<Published>& published, std::int64_t position,
                  std::int64_t lookaheadSamples, int blockSize);

/** The bytes the plug-in's getStateInformation wrote, found inside its VST3
    component state; empty when there are none. */
juce::MemoryBlock pluginStateBytes(const HostedPlugin& plugin);

} // namespace tarnwick::test
