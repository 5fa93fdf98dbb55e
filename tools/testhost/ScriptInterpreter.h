#pragma once

#include "tools/testhost/RestartMode.h"

#include <juce_core/juce_core.h>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick
{

// Runs the test host's command language (see main.cpp) line by line. Needs a live
// HostRuntime. Results go to `out` as key=value lines.
class ScriptInterpreter
{
public:
    // Relative paths in commands are taken from baseFolder.
    ScriptInterpreter(std::ostream& out, const std::string& baseFolder);
    ~ScriptInterpreter();

    // Runs every line of the script; stops at the first failing command, which it reports
    // as an "error=" line. Returns the exit status: 0 when every command succeeded.
    int run(std::istream& script);

    // Runs one command given as words; throws on failure.
    void execute(const std::vector<std::string>& words);

    // Splits a line into words at white space; "double quotes" keep spaces in a word, and
    // a word starting with # begins a comment.
    static std::vector<std::string> split(const std::string& line);

private:
    struct Slot;

    Slot& current();
    Slot& find(const std::string& name);
    void processBlock(Slot& slot);
    void report(Slot& slot, const std::string& prefix);
    void runRealtime(int64_t ms, std::optional<int64_t> latency);
    void unload(const std::string& name);
    juce::File toFile(const std::string& path) const;

    std::ostream& out;
    juce::File baseFolder;
    std::vector<std::unique_ptr<Slot>> slots;
    Slot* selected = nullptr;
    int loadCount = 0;
    RestartMode restartMode = RestartMode::ignore;
};

} // namespace tarnwick
