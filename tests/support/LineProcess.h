#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarnwick::test
{

/**
    A program in a child process that reads commands on its standard input and
    answers line by line on its standard output: the test host driven as a
    second host, or a sync peer. Closing its input asks it to end; the
    destructor does that, waits up to exitWaitMs and then kills it.
*/
class LineProcess
{
public:
    LineProcess(const std::vector<std::string>& argv, int exitWaitMs);
    ~LineProcess();

    LineProcess(const LineProcess&) = delete;
    LineProcess& operator=(const LineProcess&) = delete;

    /** Writes all of text to its input; false when it takes no more. */
    bool write(const std::string& text);

    /** The next line it printed, without the newline; nothing when it printed
        no whole line for timeoutMs, or ended. */
    std::optional<std::string> readLine(int timeoutMs);

private:
    pid_t child = -1;
    int toChild = -1;
    int fromChild = -1;
    int exitWaitMs = 0;
    std::string pending;
};

} // namespace tarnwick::test
