/*
 * Reads a test script line by line, splits each line into words and runs them as commands that
 * load plug-ins into named slots, feed them test signals block by block and print results as
 * key=value lines. Each Slot owns its plug-in, one SignalSource per buffer channel, an optional
 * OutputWriter, a buffer and running peak and block counters. The selected pointer marks the slot
 * that most commands act on. processBlock is the one audio path: it renders inputs, processes,
 * tracks peaks, writes output and counts the block. run, runall and runrealtime call it, and
 * report prints and resets the peaks. After load, prepare or signal, layoutChanged must run so the
 * buffer and sources match the plug-in.
 */
#include "tools/testhost/ScriptInterpreter.h"

#include "tools/testhost/HostedPlugin.h"
#include "tools/testhost/OutputWriter.h"
#include "tools/testhost/SignalSource.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>

namespace tarnwick
{
namespace
{
// Returns the exception instead of throwing it, so callers write `throw usage(...)`; the text
// gives the accepted form of the command.
std::runtime_error usage(const std::string& expected)
{
    return std::runtime_error("usage: " + expected);
}

void expectWords(const std::vector<std::string>& words, size_t min, size_t max,
                 const std::string& expected)
{
    // Both bounds are inclusive and count the command word too, so expectWords(words, 2, 2, ...)
    // accepts exactly one argument.
    if (words.size() < min || words.size() > max)
        throw usage(expected);
}

double toDouble(const std::string& word)
{
    size_t used = 0;
    double value = 0.0;
    try
    {
        // stod throws when nothing converts or the value is out of range; used records how many
        // characters were parsed, so trailing text can be caught.
        value = std::stod(word, &used);
    }
    catch (const std::exception&)
    {
        used = 0;
    }
    // Rejects partial parses such as "1.5x" (3 of 4 characters used), and also "inf" or "nan",
    // which stod accepts.
    if (used == 0 || used != word.size() || !std::isfinite(value))
        throw std::runtime_error("not a number: '" + word + "'");
    return value;
}

int64_t toInt(const std::string& word)
{
    size_t used = 0;
    long long value = 0;
    try
    {
        // A failed or out-of-range parse is caught and turned into the same "not an integer" error
        // as trailing text, e.g. "12abc".
        value = std::stoll(word, &used);
    }
    catch (const std::exception&)
    {
        used = 0;
    }
    if (used == 0 || used != word.size())
        throw std::runtime_error("not an integer: '" + word + "'");
    return value;
}

int toPositiveInt(const std::string& word)
{
    const auto value = toInt(word);
    // Accepts 1 through 1 << 30, so the cast to int below cannot truncate.
    if (value < 1 || value > 1 << 30)
        throw std::runtime_error("not a positive count: '" + word + "'");
    return (int) value;
}

// Nine significant digits round-trip every float exactly.
std::string number(double value)
{
    char text[32];
    // With %g, trailing zeros are dropped and small values use exponent form, e.g. 0.5 prints as
    // "0.5" and 0.00001 as "1e-05".
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string join(const std::vector<std::string>& words, size_t from)
{
    std::string result;
    for (size_t i = from; i < words.size(); ++i)
        result += (i > from ? " " : "") + words[i];
    return result;
}

// Parses "silence | dc L | sine F A | burst F A ON OFF | ramp STEP | wav FILE" from
// words[from]; channel picks the file channel for wav.
SignalSource parseSignal(const std::vector<std::string>& words, size_t from, int channel,
                         const juce::File& folder)
{
    const std::string expected = "signal silence | dc <level> | sine <freq> <amp> | burst <freq> "
                                 "<amp> <on> <off> | ramp <step> | wav <file>";
    // words[from] is the kind word; without it there is nothing to parse.
    if (words.size() <= from)
        throw usage(expected);
    const auto& kind = words[from];
    // Each branch needs an exact argument count, so "sine 440" falls through to the usage error.
    const size_t args = words.size() - from - 1;
    auto arg = [&](size_t i) { return words[from + 1 + i]; };

    if (kind == "silence" && args == 0)
        return {};
    if (kind == "dc" && args == 1)
        return SignalSource::dc((float) toDouble(arg(0)));
    if (kind == "sine" && args == 2)
        return SignalSource::sine(toDouble(arg(0)), (float) toDouble(arg(1)));
    if (kind == "burst" && args == 4)
        return SignalSource::burst(toDouble(arg(0)), (float) toDouble(arg(1)), toInt(arg(2)),
                                   toInt(arg(3)));
    if (kind == "ramp" && args == 1)
        return SignalSource::ramp((float) toDouble(arg(0)));
    if (kind == "wav" && args == 1)
        return SignalSource::samples(readAudioFile(folder.getChildFile(juce::String(arg(0)))),
                                     channel);
    throw usage(expected);
}

// "editor open | screenshot <file.png> | click <x> <y> | drag <x> <y> <dx> <dy> | close"
void runEditorCommand(HostedPlugin& plugin, const std::vector<std::string>& words,
                      std::ostream& out, const juce::File& folder)
{
    const std::string expected = "editor open | screenshot <file.png> | click <x> <y> | drag <x> "
                                 "<y> <dx> <dy> | close";
    // A missing subcommand becomes an empty string and so reaches the usage error.
    const auto sub = words.size() > 1 ? words[1] : "";
    auto coordinate = [&](size_t i)
    {
        const auto value = toInt(words[i]);
        // Limits values to plus or minus 1 << 20 before narrowing to int; drag's dx and dy go
        // through the same check, so they may be negative.
        if (value < -(1 << 20) || value > 1 << 20)
            throw std::runtime_error("not a coordinate: '" + words[i] + "'");
        return (int) value;
    };
    if (sub == "open" && words.size() == 2)
    {
        plugin.openEditor();
        const auto bounds = plugin.getEditorBounds();
        out << "editor.width=" << bounds.getWidth() << "\n"
            << "editor.height=" << bounds.getHeight() << "\n";
    }
    else if (sub == "screenshot" && words.size() == 3)
    {
        // The path is resolved against the script's base folder, like every other file argument.
        plugin.saveEditorScreenshot(folder.getChildFile(juce::String(words[2])));
    }
    else if (sub == "click" && words.size() == 4)
    {
        plugin.clickEditor(coordinate(2), coordinate(3));
    }
    else if (sub == "drag" && words.size() == 6)
    {
        plugin.dragEditor(coordinate(2), coordinate(3), coordinate(4), coordinate(5));
    }
    else if (sub == "close" && words.size() == 2)
    {
        plugin.closeEditor();
    }
    else
    {
        throw usage(expected);
    }
}
} // namespace

// Holds one loaded plug-in with its sources, output and counters. Slots live behind unique_ptr, so
// selected and references returned by find stay valid when the slots vector grows.
struct ScriptInterpreter::Slot
{
    std::string name;
    std::unique_ptr<HostedPlugin> plugin;
    // Kept as words so that layoutChanged can parse them again for every channel; index 0 is the
    // command word, and parsing starts at 1.
    std::vector<std::string> signalWords{"signal", "silence"}; // what new channels play
    std::vector<SignalSource> signals;                         // one per buffer channel
    std::unique_ptr<OutputWriter> output;
    juce::AudioBuffer<float> buffer;
    std::vector<float> peaks; // per output channel, over the current run
    // Counts every block processed since load; report leaves it unchanged, unlike peaks.
    int64_t blocks = 0;

    // Sizes the buffer and the channel sources after the plug-in was (re)prepared.
    void layoutChanged(const juce::File& folder)
    {
        // Rebuilding every source sets each position back to 0 and drops any per-channel chsignal
        // overrides.
        const int channels = plugin->getNumBufferChannels();
        buffer.setSize(channels, plugin->getBlockSize());
        signals.clear();
        for (int c = 0; c < channels; ++c)
            signals.push_back(parseSignal(signalWords, 1, c, folder));
    }
};

ScriptInterpreter::ScriptInterpreter(std::ostream& outStream, const std::string& folder)
    : out(outStream), baseFolder(juce::File::getCurrentWorkingDirectory().getChildFile(folder))
{
}

ScriptInterpreter::~ScriptInterpreter()
{
    // Outputs finish before their plug-ins go, both before the runtime does.
    slots.clear();
}

// Splits a line into words, e.g. `echo "a b" c # x` gives echo, "a b" and c. A '#' starts a
// comment only at the start of a word. A quoted "" gives an empty word.
std::vector<std::string> ScriptInterpreter::split(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size())
    {
        if (std::isspace((unsigned char) line[i]))
        {
            ++i;
            continue;
        }
        if (line[i] == '#')
            break;
        std::string word;
        if (line[i] == '"')
        {
            const auto end = line.find('"', i + 1);
            // Throws, and run reports the throw as an error for this line.
            if (end == std::string::npos)
                throw std::runtime_error("unterminated quote");
            word = line.substr(i + 1, end - i - 1);
            // No space is needed after the closing quote, so "a"b gives two words, a and b.
            i = end + 1;
        }
        else
        {
            while (i < line.size() && !std::isspace((unsigned char) line[i]))
                word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

int ScriptInterpreter::run(std::istream& script)
{
    std::string line;
    int lineNumber = 0;
    // lineNumber counts every line, blank and comment-only ones too, so error reports match the
    // script's own line numbers.
    while (std::getline(script, line))
    {
        ++lineNumber;
        try
        {
            const auto words = split(line);
            if (!words.empty())
                execute(words);
            // Flushing after each command makes results visible before a later command sleeps or
            // blocks.
            out.flush();
        }
        catch (const std::exception& e)
        {
            // The error goes both to the result stream and to stderr, and the remaining lines are
            // never read.
            out << "error=line " << lineNumber << ": " << e.what() << std::endl;
            std::cerr << "testhost: line " << lineNumber << ": " << e.what() << std::endl;
            return 1;
        }
    }
    return 0;
}

juce::File ScriptInterpreter::toFile(const std::string& path) const
{
    return baseFolder.getChildFile(juce::String(path));
}

ScriptInterpreter::Slot& ScriptInterpreter::current()
{
    // selected is null before the first load and after the last slot is unloaded.
    if (selected == nullptr)
        throw std::runtime_error("no plug-in loaded");
    return *selected;
}

ScriptInterpreter::Slot& ScriptInterpreter::find(const std::string& name)
{
    for (auto& slot : slots)
        if (slot->name == name)
            return *slot;
    throw std::runtime_error("no plug-in named '" + name + "'");
}

void ScriptInterpreter::unload(const std::string& name)
{
    auto& slot = find(name);
    // Cleared before erase, because erase destroys the slot that selected points to.
    if (selected == &slot)
        selected = nullptr;
    slots.erase(
        std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.get() == &slot; }));
    // Falls back to the most recently loaded slot still present.
    if (selected == nullptr && !slots.empty())
        selected = slots.back().get();
}

void ScriptInterpreter::processBlock(Slot& slot)
{
    auto& plugin = *slot.plugin;
    auto& buffer = slot.buffer;
    // Clearing first leaves every channel that gets no rendered signal at zero before the plug-in
    // runs.
    buffer.clear();
    // Each source advances its own position as it renders, so the next block continues the signal
    // without a seam.
    for (int c = 0; c < plugin.getNumInputChannels(); ++c)
        slot.signals[(size_t) c].render(buffer.getWritePointer(c), buffer.getNumSamples(),
                                        plugin.getSampleRate());
    plugin.processBlock(buffer);

    const int outputs = plugin.getNumOutputChannels();
    // resize keeps existing maxima and fills new entries with 0; after peaks.clear() every output
    // starts again from 0.
    slot.peaks.resize((size_t) outputs, 0.0f);
    for (int c = 0; c < outputs; ++c)
        slot.peaks[(size_t) c] =
            std::max(slot.peaks[(size_t) c], buffer.getMagnitude(c, 0, buffer.getNumSamples()));
    // Writes after processing, so the file receives the plug-in's output, not its input.
    if (slot.output != nullptr)
        slot.output->write(buffer);
    ++slot.blocks;
}

void ScriptInterpreter::runRealtime(int64_t ms, std::optional<int64_t> latency)
{
    if (ms < 0)
        throw std::runtime_error("a negative duration");
    using Clock = std::chrono::steady_clock;
    // One block period for every slot, taken from the first loaded slot: 512 samples at 48000 Hz
    // gives about 10.67 ms. execute has already made sure slots is not empty.
    const auto& first = *slots.front()->plugin;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(first.getBlockSize() / first.getSampleRate()));
    // The selected plug-in's latency is the one that can end the loop early.
    auto& watched = *current().plugin;

    for (auto& slot : slots)
        slot->peaks.clear();
    const auto start = Clock::now();
    auto due = start;
    // Read before any block, so a latency that already matches stops the loop with zero blocks
    // processed.
    int lastLatency = watched.getLatencySamples();
    while (Clock::now() - start < std::chrono::milliseconds(ms))
    {
        if (latency && lastLatency == *latency)
            break;
        // One round per block period, as an audio device calls a DAW.
        std::this_thread::sleep_until(due);
        // due moves on by whole periods from start, not from now, so after a late round the next
        // one runs at once and the average rate stays at one round per period.
        due += period;
        for (auto& slot : slots)
            processBlock(*slot);
        if (latency)
            lastLatency = watched.getLatencySamples();
    }
    // Measured after the last round, so it includes any overrun past ms.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    for (auto& slot : slots)
        report(*slot, slot->name + ".");
    if (latency)
        out << "latency=" << lastLatency << "\n";
    out << "elapsed.ms=" << elapsed << "\n";
}

void ScriptInterpreter::report(Slot& slot, const std::string& prefix)
{
    for (size_t c = 0; c < slot.peaks.size(); ++c)
        out << prefix << "peak." << c << "=" << number(slot.peaks[c]) << "\n";
    out << prefix << "blocks=" << slot.blocks << "\n";
    slot.peaks.clear();
}

void ScriptInterpreter::execute(const std::vector<std::string>& words)
{
    // run never passes an empty word list; at() throws out_of_range for a direct call with one.
    const auto& command = words.at(0);

    if (command == "load")
    {
        // A trailing "unprepared" is removed before counting: "load x.vst3 unprepared" gives named
        // 2, and "load x.vst3 as a unprepared" gives named 4.
        const bool unprepared = words.size() > 2 && words.back() == "unprepared";
        const size_t named = words.size() - (unprepared ? 1 : 0);
        if (!(named == 2 || (named == 4 && words[2] == "as")))
            throw usage("load <bundle.vst3> [as <name>] [unprepared]");
        // Default names count every load ever made, not the slots now present: after two loads and
        // one unload, the next default name is plugin3.
        const auto name = named == 4 ? words[3] : "plugin" + std::to_string(loadCount + 1);
        for (auto& slot : slots)
            if (slot->name == name)
                throw std::runtime_error("a plug-in named '" + name + "' is loaded already");
        auto slot = std::make_unique<Slot>();
        slot->name = name;
        // The new plug-in takes the restart mode last set by the restart command.
        slot->plugin = std::make_unique<HostedPlugin>(
            toFile(words[1]), restartMode, unprepared ? Preparation::later : Preparation::atLoad);
        // If anything up to here throws, the unique_ptr frees the slot and loadCount, selected and
        // slots stay unchanged.
        slot->layoutChanged(baseFolder);
        ++loadCount;
        selected = slot.get();
        slots.push_back(std::move(slot));
        out << "loaded=" << name << "\n"
            << "name=" << selected->plugin->getName() << "\n";
    }
    else if (command == "use")
    {
        expectWords(words, 2, 2, "use <name>");
        selected = &find(words[1]);
    }
    else if (command == "unload")
    {
        expectWords(words, 1, 2, "unload [<name>]");
        // Without a name, the selected slot is unloaded; current() throws when nothing is loaded.
        const auto name = words.size() == 2 ? words[1] : current().name;
        unload(name);
        out << "unloaded=" << name << "\n";
    }
    else if (command == "prepare")
    {
        expectWords(words, 4, 4, "prepare <rate> <block> <channels>");
        auto& slot = current();
        // The old writer was made with the previous rate and channel count, so it is dropped; the
        // script must issue output again.
        slot.output.reset();
        slot.plugin->prepare(toDouble(words[1]), toPositiveInt(words[2]), toPositiveInt(words[3]));
        // Resizes the buffer to the new block size and channel count and rebuilds every source
        // from position 0.
        slot.layoutChanged(baseFolder);
    }
    else if (command == "params" || command == "get")
    {
        auto& plugin = *current().plugin;
        std::vector<ParameterInfo> list;
        if (command == "params")
        {
            expectWords(words, 1, 1, "params");
            list = plugin.getParameters();
            out << "params=" << list.size() << "\n";
        }
        else
        {
            expectWords(words, 2, 2, "get <id>");
            list.push_back(plugin.getParameter(words[1]));
        }
        for (const auto& p : list)
        {
            // Keys use the parameter's own index, so get prints the same keys for a parameter as
            // params does.
            const auto key = "param." + std::to_string(p.index) + ".";
            out << key << "id=" << p.id << "\n"
                << key << "name=" << p.name << "\n"
                << key << "value=" << number(p.value) << "\n"
                << key << "text=" << p.text << "\n";
        }
    }
    else if (command == "set")
    {
        expectWords(words, 3, 3, "set <id> <normalised>");
        current().plugin->setParameter(words[1], (float) toDouble(words[2]));
    }
    else if (command == "setplain")
    {
        if (words.size() < 3)
            throw usage("setplain <id> <value>");
        // The value text may contain spaces, e.g. "setplain gain -6 dB" passes "-6 dB"; the
        // normalised value that results is printed.
        const float normalised = current().plugin->setParameterPlain(words[1], join(words, 2));
        out << "value=" << number(normalised) << "\n";
    }
    else if (command == "signal")
    {
        auto& slot = current();
        parseSignal(words, 1, 0, baseFolder); // fail before changing anything
        // Stores the whole word list, command word included, which is the layout layoutChanged
        // parses from index 1.
        slot.signalWords = words;
        slot.layoutChanged(baseFolder);
    }
    else if (command == "chsignal")
    {
        if (words.size() < 3)
            throw usage("chsignal <channel> <signal...>");
        auto& slot = current();
        const auto channel = toInt(words[1]);
        // The range is the number of sources, one per buffer channel, not the plug-in's input
        // count.
        if (channel < 0 || channel >= (int64_t) slot.signals.size())
            throw std::runtime_error("no input channel " + words[1]);
        // Replaces one source, which starts at position 0; it lasts until the next layoutChanged.
        slot.signals[(size_t) channel] = parseSignal(words, 2, (int) channel, baseFolder);
    }
    else if (command == "playhead")
    {
        auto& plugin = *current().plugin;
        if (words.size() == 2 && words[1] == "none")
            plugin.setPlayHeadNone();
        else if (words.size() == 3 && words[1] == "samples")
            plugin.setPlayHeadSamples(toInt(words[2]));
        else if (words.size() == 3 && words[1] == "seconds")
            plugin.setPlayHeadSeconds(toDouble(words[2]));
        else
            throw usage("playhead none | samples <start> | seconds <start>");
    }
    else if (command == "run")
    {
        expectWords(words, 2, 2, "run <blocks>");
        auto& slot = current();
        const int numBlocks = toPositiveInt(words[1]);
        // Only the peaks are reset, so report shows peaks for this run but blocks since load.
        slot.peaks.clear();
        for (int b = 0; b < numBlocks; ++b)
            processBlock(slot);
        report(slot, "");
    }
    else if (command == "runall")
    {
        expectWords(words, 2, 2, "runall <blocks>");
        if (slots.empty())
            throw std::runtime_error("no plug-in loaded");
        const int numBlocks = toPositiveInt(words[1]);
        for (auto& slot : slots)
            slot->peaks.clear();
        // Interleaved: block b runs for every slot, in load order, before any slot gets block b +
        // 1.
        for (int b = 0; b < numBlocks; ++b)
            for (auto& slot : slots)
                processBlock(*slot);
        for (auto& slot : slots)
            report(*slot, slot->name + ".");
    }
    else if (command == "transport")
    {
        if (words.size() != 2 || (words[1] != "play" && words[1] != "stop"))
            throw usage("transport play | stop");
        current().plugin->setTransportPlaying(words[1] == "play");
    }
    else if (command == "runrealtime")
    {
        if (!(words.size() == 2 || (words.size() == 4 && words[2] == "latency")))
            throw usage("runrealtime <ms> [latency <samples>]");
        if (slots.empty())
            throw std::runtime_error("no plug-in loaded");
        runRealtime(toInt(words[1]),
                    words.size() == 4 ? std::optional(toInt(words[3])) : std::nullopt);
    }
    else if (command == "restart")
    {
        if (words.size() != 2 || (words[1] != "ignore" && words[1] != "reactivate"))
            throw usage("restart ignore | reactivate");
        // Stored so later loads use the same mode, and applied now to every loaded slot.
        restartMode = words[1] == "reactivate" ? RestartMode::reactivate : RestartMode::ignore;
        for (auto& slot : slots)
            slot->plugin->setRestartMode(restartMode);
    }
    else if (command == "reactivations")
    {
        expectWords(words, 1, 1, "reactivations");
        out << "reactivations=" << current().plugin->getReactivations() << "\n";
    }
    else if (command == "latency")
    {
        expectWords(words, 1, 1, "latency");
        out << "latency=" << current().plugin->getLatencySamples() << "\n";
    }
    else if (command == "waitlatency")
    {
        expectWords(words, 3, 3, "waitlatency <samples> <timeout ms>");
        const auto expected = toInt(words[1]);
        const auto timeout = toInt(words[2]);
        if (timeout < 0)
            throw std::runtime_error("a negative timeout");
        out << "latency=" << current().plugin->waitForLatencySamples((int) expected, (int) timeout)
            << "\n";
    }
    else if (command == "output")
    {
        auto& slot = current();
        if (words.size() == 2 && words[1] == "none")
        {
            slot.output.reset();
            // "output none" only stops writing and prints nothing.
            return;
        }
        if (words.size() != 3 || (words[1] != "wav" && words[1] != "raw"))
            throw usage("output wav <file> | raw <file> | none");
        // The old writer is destroyed before the new one opens its file, which may be the same
        // file.
        slot.output.reset();
        slot.output = std::make_unique<OutputWriter>(
            toFile(words[2]),
            words[1] == "wav" ? OutputWriter::Format::wav : OutputWriter::Format::raw,
            slot.plugin->getSampleRate(), slot.plugin->getNumOutputChannels());
    }
    else if (command == "savestate" || command == "savecomponent")
    {
        expectWords(words, 2, 2, command + " <file>");
        auto& plugin = *current().plugin;
        const auto state = command == "savestate" ? plugin.getState() : plugin.getComponentState();
        const auto file = toFile(words[1]);
        if (!file.replaceWithData(state.getData(), state.getSize()))
            throw std::runtime_error("cannot write " + words[1]);
        out << "state.bytes=" << state.getSize() << "\n";
    }
    else if (command == "loadstate" || command == "loadcomponent")
    {
        expectWords(words, 2, 2, command + " <file>");
        juce::MemoryBlock state;
        // The whole file is read before the plug-in is touched, so a read failure leaves the
        // plug-in's state unchanged.
        if (!toFile(words[1]).loadFileAsData(state))
            throw std::runtime_error("cannot read " + words[1]);
        auto& plugin = *current().plugin;
        if (command == "loadstate")
            plugin.setState(state);
        else
            plugin.setComponentState(state);
    }
    else if (command == "editor")
    {
        runEditorCommand(*current().plugin, words, out, baseFolder);
    }
    else if (command == "sleep")
    {
        expectWords(words, 2, 2, "sleep <ms>");
        const auto ms = toInt(words[1]);
        if (ms < 0)
            throw std::runtime_error("a negative sleep");
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    else if (command == "echo")
    {
        // A bare "echo" prints an empty line; quoted spaces survive, but quotes and repeated
        // spaces do not.
        out << join(words, 1) << "\n";
    }
    else
    {
        throw std::runtime_error("unknown command '" + command + "'");
    }
}

} // namespace tarnwick
