#include "EditionSupport.h"

#include "BusTestSupport.h"
#include "bus/BusRegistration.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::test
{

std::unique_ptr<HostedPlugin> load(const juce::File& bundle)
{
    return std::make_unique<HostedPlugin>(bundle);
}

std::int64_t freshTimeline()
{
    static std::int64_t next =
        ((std::int64_t) 1 << 43) +
        (juce::Random::getSystemRandom().nextInt64() & (((std::int64_t) 1 << 40) - 1));
    next += 100000000;
    return next;
}

int choiceIndex(const HostedPlugin& plugin, const char* id)
{
    return (int) std::lround(plugin.getParameter(id).value * 3.0f);
}

void setChoice(HostedPlugin& plugin, const char* id, int index)
{
    plugin.setParameter(id, (float) index / 3.0f);
}

std::vector<BusEvent> readSlot(int slot)
{
    PeerProcess peer({"dump", SharedAudioBus::defaultSuffix, std::to_string(slot), "256"});
    if (const int status = peer.wait(); status != 0)
        throw std::runtime_error("bus_peer dump failed with " + std::to_string(status));

    std::vector<BusEvent> events;
    std::istringstream lines(peer.output());
    for (std::string line; std::getline(lines, line);)
    {
        unsigned long long number = 0;
        long long timeline = 0;
        BusEvent e;
        if (std::sscanf(line.c_str(), "event=%llu timeline=%lld samples=%d peak0=%f peak1=%f",
                        &number, &timeline, &e.numSamples, &e.peak[0], &e.peak[1]) == 5)
        {
            e.timeline = timeline;
            events.push_back(e);
        }
    }
    return events;
}

std::vector<BusEvent> eventsAt(const std::vector<BusEvent>& events, std::int64_t timeline)
{
    std::vector<BusEvent> found;
    for (const auto& e : events)
        if (e.timeline == timeline)
            found.push_back(e);
    return found;
}

std::vector<std::uint64_t> registeredIds(const SharedAudioBus& bus, InstanceRole role)
{
    std::vector<std::uint64_t> ids;
    for (int k = 0; k < numRegistryEntries; ++k)
    {
        const auto entry = readInstanceEntry(bus.registryEntries()[k]);
        if (entry.instanceId != 0 && entry.role == (int) role)
            ids.push_back(entry.instanceId);
    }
    return ids;
}

Feed::Feed(HostedPlugin& p, Signal s)
    : plugin(p), signal(std::move(s)), output((size_t) p.getNumOutputChannels())
{
}

void Feed::run()
{
    const int n = plugin.getBlockSize();
    block.setSize(plugin.getNumBufferChannels(), n, false, false, true);
    block.clear();
    for (int c = 0; c < plugin.getNumInputChannels(); ++c)
        for (int i = 0; i < n; ++i)
            block.setSample(c, i, signal(c, fed + i));
    plugin.processBlock(block);
    for (size_t c = 0; c < output.size(); ++c)
        output[c].insert(output[c].end(), block.getReadPointer((int) c),
                         block.getReadPointer((int) c) + n);
    fed += n;
}

void Feed::runBlocks(int count)
{
    for (int b = 0; b < count; ++b)
        run();
}

std::vector<float> windowLevels(const std::vector<float>& peaks, bool nextBlockPublished)
{
    std::vector<float> levels(peaks.size());
    for (size_t k = 0; k < peaks.size(); ++k)
    {
        levels[k] = peaks[k];
        if (k > 0)
            levels[k] = std::max(levels[k], peaks[k - 1]);
        if (nextBlockPublished && k + 1 < peaks.size())
            levels[k] = std::max(levels[k], peaks[k + 1]);
    }
    return levels;
}

HostProcess::HostProcess()
{
    // A child that failed must show up as a failed test, not end this one.
    std::signal(SIGPIPE, SIG_IGN);

    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    const std::string program = bundles::testHostProgram().getFullPathName().toStdString();

    child = ::fork();
    if (child == 0)
    {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        for (const int fd : {in[0], in[1], out[0], out[1]})
            ::close(fd);
        ::execl(program.c_str(), program.c_str(), "-", (char*) nullptr);
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toChild = in[1];
    fromChild = out[0];
}

HostProcess::~HostProcess()
{
    // The end of its script: the host unloads its plug-ins and exits.
    if (toChild >= 0)
        ::close(toChild);
    if (child > 0)
    {
        int status = 0;
        for (int i = 0; i < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
            ::usleep(10000);
        if (::waitpid(child, &status, WNOHANG) == 0)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
    }
    if (fromChild >= 0)
        ::close(fromChild);
}

void HostProcess::send(const std::string& lines)
{
    const std::string text = lines.empty() || lines.back() == '\n' ? lines : lines + "\n";
    for (size_t done = 0; done < text.size();)
    {
        const auto n = ::write(toChild, text.data() + done, text.size() - done);
        if (n <= 0)
            throw std::runtime_error("the host process stopped reading its script");
        done += (size_t) n;
    }
}

std::string HostProcess::readLine()
{
    for (;;)
    {
        if (const auto newline = pending.find('\n'); newline != std::string::npos)
        {
            auto line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        pollfd fd{fromChild, POLLIN, 0};
        if (::poll(&fd, 1, 60000) <= 0)
            throw std::runtime_error("the host process went quiet");
        char buffer[4096];
        const auto n = ::read(fromChild, buffer, sizeof(buffer));
        if (n <= 0)
            throw std::runtime_error("the host process ended");
        pending.append(buffer, (size_t) n);
    }
}

std::string HostProcess::wait()
{
    const auto mark = "mark." + std::to_string(++marks);
    send("echo " + mark);
    std::string output;
    for (auto line = readLine(); line != mark; line = readLine())
    {
        if (line.rfind("error=", 0) == 0)
            throw std::runtime_error("host script failed: " + line);
        output += line + "\n";
    }
    return output;
}

float HostProcess::value(const std::string& plugin, const std::string& id)
{
    const auto output = run("use " + plugin + "\nget " + id);
    const auto at = output.find(".value=");
    if (at == std::string::npos)
        throw std::runtime_error("no value in: " + output);
    return std::stof(output.substr(at + 7));
}

std::vector<std::vector<float>> readRaw(const juce::File& file, int channels)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        throw std::runtime_error("cannot read " + file.getFullPathName().toStdString());
    const auto frames = bytes.getSize() / sizeof(float) / (size_t) channels;
    std::vector<std::vector<float>> result((size_t) channels, std::vector<float>(frames));
    const auto* samples = static_cast<const char*>(bytes.getData());
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
        {
            const auto word = juce::ByteOrder::littleEndianInt(
                samples + (f * (size_t) channels + (size_t) c) * sizeof(float));
            std::memcpy(&result[(size_t) c][f], &word, sizeof(float));
        }
    return result;
}

} // namespace tarnwick::test
