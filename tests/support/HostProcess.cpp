/*
 * Drives a test-host child that reads its script on standard input. Echoed marks show when the
 * earlier lines have run: wait collects output until its mark comes back.
 */
#include "HostProcess.h"

#include <stdexcept>

namespace tarnwick::test
{

HostProcess::HostProcess() : process({TARNWICK_TESTHOST_PROGRAM, "-"}, 10000) {}

void HostProcess::send(const std::string& lines)
{
    // A missing final newline is added so the child gets a complete line.
    if (!process.write(lines.empty() || lines.back() == '\n' ? lines : lines + "\n"))
        throw std::runtime_error("the host process stopped reading its script");
}

std::string HostProcess::wait()
{
    // The counter makes each mark unique, so an echo left over from an earlier wait cannot end
    // this one.
    const auto mark = "mark." + std::to_string(++marks);
    send("echo " + mark);
    std::string output;
    for (;;)
    {
        const auto line = process.readLine(60000);
        if (!line)
            throw std::runtime_error("the host process ended or went quiet");
        if (*line == mark)
            return output;
        if (line->rfind("error=", 0) == 0)
            throw std::runtime_error("host script failed: " + *line);
        output += *line + "\n";
    }
}

float HostProcess::value(const std::string& plugin, const std::string& id)
{
    const auto output = run("use " + plugin + "\nget " + id);
    const auto at = output.find(".value=");
    if (at == std::string::npos)
        throw std::runtime_error("no value in: " + output);
    // Offset 7 skips ".value=", and stof reads the number after it.
    return std::stof(output.substr(at + 7));
}

} // namespace tarnwick::test
