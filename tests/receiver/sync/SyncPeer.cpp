#include "SyncPeer.h"

#include <cmath>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarnwick::test
{

SyncPeer::SyncPeer(const std::string& edition, const std::string& blockName)
{
    // A peer that died must fail the test, not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        throw std::runtime_error("pipe failed");

    std::string program = SYNC_PEER_PATH;
    auto editionArg = edition;
    auto nameArg = blockName;
    std::vector<char*> argv{program.data(), editionArg.data(), nameArg.data(), nullptr};

    child = ::fork();
    if (child == 0)
    {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        for (const int fd : {in[0], in[1], out[0], out[1]})
            ::close(fd);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toPeer = in[1];
    fromPeer = out[0];
    if (readLine() != "ready")
        throw std::runtime_error("sync_peer did not start");
}

SyncPeer::~SyncPeer()
{
    // Closing its input ends the peer's message loop; it tears its Receiver
    // down as a host would.
    ::close(toPeer);
    for (int waited = 0; waited < 5000; waited += 10)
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
    ::close(fromPeer);
}

void SyncPeer::send(const std::string& line)
{
    const auto text = line + "\n";
    if (::write(toPeer, text.data(), text.size()) != (ssize_t) text.size())
        throw std::runtime_error("sync_peer is gone");
}

std::string SyncPeer::readLine(int timeoutMs)
{
    for (;;)
    {
        if (const auto newline = pending.find('\n'); newline != std::string::npos)
        {
            auto line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        pollfd p{fromPeer, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        char buffer[512];
        const auto n = ::read(fromPeer, buffer, sizeof(buffer));
        if (n <= 0)
            return {};
        pending.append(buffer, (size_t) n);
    }
}

std::string SyncPeer::command(const std::string& line, int timeoutMs)
{
    send(line);
    return readLine(timeoutMs);
}

double field(const std::string& line, const std::string& key)
{
    const auto needle = key + "=";
    for (auto at = line.find(needle); at != std::string::npos; at = line.find(needle, at + 1))
        if (at == 0 || line[at - 1] == ' ')
            return std::stod(line.substr(at + needle.size()));
    return std::nan("");
}

long long realtimeMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long) ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

} // namespace tarnwick::test
