#pragma once

#include "LineProcess.h"

#include <string>

namespace tarnwick::test
{

/**
    Another host process: a tarnwick-testhost child that takes its script line
    by line on its standard input, so a test can drive it step by step while it
    keeps its plug-ins loaded. End of input ends it, and it unloads its
    plug-ins in order.
*/
class HostProcess
{
public:
    HostProcess();

    /** Sends script lines without waiting for them. */
    void send(const std::string& lines);
    /** Waits until everything sent has run; returns the output since the last
        wait. Throws when the script failed or the process ended. */
    std::string wait();
    std::string run(const std::string& lines)
    {
        send(lines);
        return wait();
    }

    /** A parameter's normalised value, from a "get" of the named plug-in. */
    float value(const std::string& plugin, const std::string& id);

private:
    LineProcess process;
    int marks = 0;
};

} // namespace tarnwick::test
