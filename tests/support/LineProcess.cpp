/*
 * Starts a program with fork and execv, with pipes on its standard input and output, and talks to
 * it in whole lines. write pushes text until the pipe has taken all of it. readLine hands out
 * lines from a buffer that poll and read refill. The destructor closes the child's input first,
 * polls for its exit every 10 ms up to exitWaitMs, and kills it only if it is still running.
 */
#include "LineProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::test
{

LineProcess::LineProcess(const std::vector<std::string>& argv, int exitWaitMsIn)
    : exitWaitMs(exitWaitMsIn)
{
    // A child that died must show up as a failed command, not end this process.
    std::signal(SIGPIPE, SIG_IGN);

    // Close-on-exec: a child started later must not hold this one's input open.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The copy gives writable strings for execv's char* array to point into. They must outlive the
    // execv call.
    auto args = argv;
    std::vector<char*> pointers;
    for (auto& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    child = ::fork();
    if (child == 0)
    {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        // If the child kept the write end of its own input open, closing toChild in the parent
        // would never give it end of input.
        for (const int fd : {in[0], in[1], out[0], out[1]})
            ::close(fd);
        ::execv(pointers[0], pointers.data());
        // _exit is reached only when execv fails. Status 127 reports this, and no exit handlers
        // copied by fork are run.
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toChild = in[1];
    fromChild = out[0];
}

LineProcess::~LineProcess()
{
    ::close(toChild);
    for (int waited = 0; waited < exitWaitMs; waited += 10)
    {
        if (::waitpid(child, nullptr, WNOHANG) == child)
        {
            child = -1;
            break;
        }
        ::usleep(10000);
    }
    if (child > 0)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(fromChild);
}

bool LineProcess::write(const std::string& text)
{
    for (size_t written = 0; written < text.size();)
    {
        // Partial writes continue from where the last one stopped. A result of 0 or -1, for
        // example EPIPE with SIGPIPE ignored, gives false.
        const auto n = ::write(toChild, text.data() + written, text.size() - written);
        if (n <= 0)
            return false;
        written += (size_t) n;
    }
    return true;
}

std::optional<std::string> LineProcess::readLine(int timeoutMs)
{
    for (;;)
    {
        // Lines already buffered come out without blocking. Whatever follows the newline stays in
        // pending for the next call.
        if (const auto newline = pending.find('\n'); newline != std::string::npos)
        {
            auto line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        pollfd p{fromChild, POLLIN, 0};
        // The timeout applies to each poll, so output that trickles in without a newline can keep
        // the call waiting longer than timeoutMs in all.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return std::nullopt;
        char buffer[4096];
        const auto n = ::read(fromChild, buffer, sizeof buffer);
        if (n <= 0)
            return std::nullopt;
        pending.append(buffer, (size_t) n);
    }
}

} // namespace tarnwick::test
