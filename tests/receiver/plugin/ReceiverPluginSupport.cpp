/*
 * Support for the plug-in tests. Track drives a hosted plug-in block by block, feeding it a signal
 * indexed by absolute sample count and keeping every output sample. HostProcess starts a second
 * test host and talks to it over two pipes: each batch of commands ends with an echo of a unique
 * marker, so a reply is complete once that marker comes back. DuckingReference is built once per
 * settings and sample rate, then asked for one block of gains at a time; ramp and envelope state
 * carry from one call to the next, so blocks must be requested in playing order. windowLevel and
 * pluginStateBytes are pure functions of their arguments.
 */
#include "ReceiverPluginSupport.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <numbers>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::test
{
namespace
{

// The VORN attack ramp in ms for an attack in ms: the ramp is a fixed multiple of
// the attack up to 70 ms, bends over one octave and then grows more slowly, so
// that 1000 ms of attack give a 1000 ms ramp.
double attackRampMs(double attackMs)
{
    // A zero or negative attack gives a ramp of zero, which also keeps the logarithm below away
    // from zero; block() then raises the ramp to one sample.
    if (attackMs <= 0.0)
        return 0.0;
    const double ln2 = std::log(2.0);
    const double k = std::log(5.841121495327103);
    const double d = std::log(1000.0) - std::log(70.0) - ln2 / 2.0;
    const double g = (d - k) / d;
    const double x = std::log(attackMs);
    double y;
    // In log-log terms there are three pieces. Up to 70 ms the curve is a straight line, so 70 ms
    // gives 70 × 5.8411 ≈ 408.9 ms. From 70 to 140 ms a parabola takes over, and it meets the
    // third line at 140 ms with the same value and slope g. The curve therefore has no jump and no
    // kink.
    if (x <= std::log(70.0))
        y = x + k;
    else if (x <= std::log(140.0))
        y = x + k - (1.0 - g) * (x - std::log(70.0)) * (x - std::log(70.0)) / (2.0 * ln2);
    else
        y = std::log(140.0) + k - (1.0 - g) * ln2 / 2.0 + g * (x - std::log(140.0));
    return std::exp(y);
}
} // namespace

std::unique_ptr<HostedPlugin> loadPlugin(const juce::File& bundle)
{
    return std::make_unique<HostedPlugin>(bundle);
}

Track::Track(HostedPlugin& p, Signal s)
    : plugin(p), signal(std::move(s)), output((size_t) p.getNumOutputChannels())
{
}

const juce::AudioBuffer<float>& Track::run(int n)
{
    if (n < 0)
        n = plugin.getBlockSize();
    // The last argument asks the buffer to avoid reallocating when its size is unchanged. clear()
    // zeroes any buffer channels beyond the inputs, which the loop below never writes.
    block.setSize(plugin.getNumBufferChannels(), n, false, false, true);
    block.clear();
    for (int c = 0; c < plugin.getNumInputChannels(); ++c)
        for (int i = 0; i < n; ++i)
            block.setSample(c, i, signal(c, fed + i));
    plugin.processBlock(block);
    // Only the first output-count channels are kept; output was sized from the plug-in's output
    // count in the constructor.
    for (size_t c = 0; c < output.size(); ++c)
        output[c].insert(output[c].end(), block.getReadPointer((int) c),
                         block.getReadPointer((int) c) + n);
    fed += n;
    return block;
}

void Track::runBlocks(int count)
{
    for (int b = 0; b < count; ++b)
        run();
}

HostProcess::HostProcess()
{
    // A host that died must show up as a failed command, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);

    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    std::string program = bundles::testHostProgram().getFullPathName().toStdString();
    std::string fromStdin = "-";
    char* argv[] = {program.data(), fromStdin.data(), nullptr};

    // The argument strings are built before the fork, so the child only has to call dup2, close
    // and execv.
    child = ::fork();
    if (child == 0)
    {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        // Only stdin and stdout must stay open in the child. If it kept in[1], closing toChild in
        // the destructor would never bring the host its end of input.
        for (const int fd : {in[0], in[1], out[0], out[1]})
            ::close(fd);
        ::execv(program.c_str(), argv);
        // If execv fails, the child exits with 127 and never reaches code inherited from the test.
        // Its pipe ends then close, and the next readLine throws "ended early".
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toChild = in[1];
    fromChild = out[0];
}

HostProcess::~HostProcess()
{
    // End of input ends the host, which unloads its plug-ins in order.
    ::close(toChild);
    // The loop allows up to 1000 checks, 10 ms apart, which is about 10 s for the host to exit
    // after its input ends.
    for (int waited = 0; waited < 10000; waited += 10)
    {
        if (::waitpid(child, nullptr, WNOHANG) == child)
        {
            child = -1;
            break;
        }
        ::usleep(10000);
    }
    // A host still running after that is killed, and the blocking waitpid reaps it.
    if (child > 0)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(fromChild);
}

std::string HostProcess::readLine()
{
    for (;;)
    {
        // pending holds bytes read past the last line returned, so a partial line survives until
        // its newline arrives.
        if (const auto newline = pending.find('\n'); newline != std::string::npos)
        {
            auto line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        pollfd p{fromChild, POLLIN, 0};
        // The wait is 30 000 ms. poll returns 0 on timeout and -1 on error, and both throw.
        if (::poll(&p, 1, 30000) <= 0)
            throw std::runtime_error("the test host gave no answer for 30 s");
        char buffer[4096];
        const auto n = ::read(fromChild, buffer, sizeof buffer);
        // A read of 0 means the host closed its output.
        if (n <= 0)
            throw std::runtime_error("the test host ended early");
        pending.append(buffer, (size_t) n);
    }
}

std::string HostProcess::run(const std::string& commands)
{
    // The counter makes each call's marker new ("@done1", "@done2", …), so an earlier call's
    // marker can never end a later call.
    const auto marker = "@done" + std::to_string(++markers);
    const auto text = commands + "\necho " + marker + "\n";
    // write may take only part of the text; the loop carries on from where the last write stopped.
    for (size_t written = 0; written < text.size();)
    {
        const auto n = ::write(toChild, text.data() + written, text.size() - written);
        if (n <= 0)
            throw std::runtime_error("the test host takes no more commands");
        written += (size_t) n;
    }
    std::string printed;
    for (auto line = readLine(); line != marker; line = readLine())
    {
        // A prefix test: a line starting with "error=" aborts the call at once.
        if (line.rfind("error=", 0) == 0)
            throw std::runtime_error("test host: " + line);
        printed += line + "\n";
    }
    return printed;
}

std::string field(const std::string& text, const std::string& key)
{
    for (const auto& line : lines(text))
    {
        const auto at = line.find(key + "=");
        // Requiring a line start or a dot before the key means "value" does not match
        // "min_value=3".
        if (at != std::string::npos && (at == 0 || line[at - 1] == '.'))
            return line.substr(at + key.size() + 1);
    }
    return {};
}

std::uint64_t newEntryId(const std::vector<RegistryEntry>& before, int role)
{
    // The registry is read again now, and the first entry of that role whose id is absent from
    // before wins.
    for (const auto& e : readRegistry())
        if (e.role == role && !findEntry(before, e.id))
            return e.id;
    return 0;
}

void setDucking(HostedPlugin& receiver, const Ducking& d)
{
    receiver.setParameterPlain("threshold", juce::String(d.thresholdDb));
    receiver.setParameterPlain("attack", juce::String(d.attackMs));
    receiver.setParameterPlain("release", juce::String(d.releaseMs));
    receiver.setParameterPlain("amount", juce::String(d.amountDb));
}

DuckingReference::DuckingReference(double sampleRate, const Ducking& s)
{
    // The release shape: a cubic Bezier curve through (0,0), (0.24,0.23),
    // (0.35,1), (1,1), tabulated at x = i / 1024 by bisection on t.
    auto x = [](double t)
    { return 3 * (1 - t) * (1 - t) * t * 0.24 + 3 * (1 - t) * t * t * 0.35 + t * t * t; };
    auto y = [](double t)
    { return 3 * (1 - t) * (1 - t) * t * 0.23 + 3 * (1 - t) * t * t + t * t * t; };
    for (size_t i = 0; i < releaseCurve.size(); ++i)
    {
        double lo = 0.0, hi = 1.0, t = 0.5;
        for (int step = 0; step < 40; ++step)
        {
            // x(t) rises monotonically from 0 to 1, because its control x values 0, 0.24, 0.35 and
            // 1 increase. Forty halvings therefore pin t to within 2^-40.
            if ((double) i / 1024.0 > x(t))
                lo = t;
            else
                hi = t;
            t = (lo + hi) / 2.0;
        }
        releaseCurve[i] = (float) y(t);
    }

    // At -100 dB or below the threshold becomes 0, so any positive level triggers.
    thresholdLinear = s.thresholdDb > -100.0f ? std::pow(10.0f, s.thresholdDb * 0.05f) : 0.0f;
    gainScaleDb = -s.amountDb;
    // At 48 kHz this is 1 − e^(−1/240) ≈ 0.00416 per sample.
    smoothing = (float) (1.0 - std::exp(-1.0 / (sampleRate * 0.005)));
    const float attackSeconds = std::max(s.attackMs * 0.001f, 0.0f);
    const float releaseSeconds = std::max((s.releaseMs / 1.618f) * 0.001f, 0.0f);
    // attackRampMs works in ms; the result is in samples. The default 70 ms at 48 kHz gives about
    // 19 626 samples.
    attackRamp = sampleRate * attackRampMs((double) attackSeconds * 1000.0) * 0.001;
    // The default 400 ms at 48 kHz gives about 71 142 samples.
    releaseRamp = (double) releaseSeconds * 5.995203836930456 * sampleRate;
}

std::vector<float> DuckingReference::block(float level, int numSamples)
{
    const float newTarget = level > thresholdLinear ? 1.0f : 0.0f;
    // A ramp restarts only when the target flips. It starts from the current value, and its length
    // scales with the distance left. For example, falling from 0.25 takes 0.25 × releaseRamp
    // samples, and the minimum is one sample.
    if (newTarget != target)
    {
        rampStart = rampValue;
        target = newTarget;
        falling = newTarget == 0.0f;
        rampPosition = 0.0;
        rampLength =
            std::max(std::abs(newTarget - rampValue) * (falling ? releaseRamp : attackRamp), 1.0);
    }

    std::vector<float> gains((size_t) numSamples);
    for (auto& gain : gains)
    {
        float value = target;
        // Once the position reaches the length, the value stays at the target.
        if (rampLength > rampPosition)
        {
            rampPosition += 1.0;
            const double p = std::min(rampPosition / rampLength, 1.0);
            float shape;
            if (falling)
            {
                const double f = std::clamp(p, 0.0, 1.0) * 1024.0;
                // Capping j at 1023 keeps j + 1 within the 1025-entry table, so p = 1 lands
                // exactly on releaseCurve[1024].
                const int j = std::min((int) f, 1023);
                shape =
                    (float) (releaseCurve[(size_t) j] +
                             (f - j) * (releaseCurve[(size_t) j + 1] - releaseCurve[(size_t) j]));
            }
            else
            {
                shape = (float) (0.5 - 0.5 * std::cos(std::numbers::pi * p));
            }
            value = (target - rampStart) * shape + rampStart;
        }
        rampValue = value;
        // The gain is 10^(envelope × −amount / 20). A full envelope with a 15 dB amount gives
        // about 0.178.
        envelope = envelope + (value - envelope) * smoothing;
        const float d = envelope * gainScaleDb;
        gain = d > -100.0f ? std::pow(10.0f, d * 0.05f) : 0.0f;
    }
    return gains;
}

float windowLevel(const std::vector<Published>& published, std::int64_t position,
                  std::int64_t lookaheadSamples, int blockSize)
{
    // Integer arithmetic: blocks of 512 give 768. At position 10 000 with a 2400-sample lookahead,
    // the window is [6832, 10 768].
    const std::int64_t tolerance = blockSize * 3 / 2;
    const auto lo = position - std::max<std::int64_t>(lookaheadSamples, 0) - tolerance;
    const auto hi = position + tolerance;
    float level = 0.0f;
    for (const auto& p : published)
        if (p.timeline >= lo && p.timeline <= hi)
            level = std::max(level, p.level);
    return level;
}

juce::MemoryBlock pluginStateBytes(const HostedPlugin& plugin)
{
    const auto state = plugin.getComponentState();
    const std::string_view bytes(static_cast<const char*>(state.getData()), state.getSize());
    const auto at = bytes.find("VC2!");
    // The marker and its four-byte length must both be present, or the result is an empty block.
    if (at == std::string_view::npos || bytes.size() < at + 8)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt(bytes.data() + at + 4);
    // The span covers 8 header bytes, length bytes of text and one trailing byte. It is clipped to
    // what follows the marker.
    return juce::MemoryBlock(bytes.data() + at, std::min(bytes.size() - at, 9 + (size_t) length));
}

} // namespace tarnwick::test
