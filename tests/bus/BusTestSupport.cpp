/*
 * Helpers the bus tests share. They build unique shared-memory suffixes, plant group-writable
 * objects the platform layer refuses, and read a real-time clock common to all processes.
 * PeerProcess forks and execs the bus peer program, with its standard output on a pipe that
 * readLine reads line by line and wait drains. fieldValues parses the key=value lines the peer
 * prints.
 */
#include "BusTestSupport.h"

#include "bus/SharedMemoryBlock.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::test
{

std::string uniqueSuffix(const std::string& tag)
{
    // The pid keeps suffixes apart between processes. The static counter keeps them apart within
    // one process.
    static std::atomic<int> counter{0};
    return "test_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

std::vector<long long> fieldValues(const std::string& text, const std::string& key)
{
    std::vector<long long> values;
    const auto needle = key + "=";
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        if (at == 0 || text[at - 1] == ' ' || text[at - 1] == '\n')
            values.push_back(std::stoll(text.substr(at + needle.size())));
    return values;
}

long long fieldValue(const std::string& text, const std::string& key)
{
    const auto values = fieldValues(text, key);
    // -1 for a missing key cannot be told apart from a printed -1.
    return values.empty() ? -1 : values.front();
}

RefusedObject::RefusedObject(const std::string& suffix, int sizeBytes)
    : path(platform::NamedSharedObject::pathFor(SharedMemoryBlock::objectNameFor(suffix)))
{
    // O_EXCL makes the call fail rather than adopt an object that already exists under the name.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    // fchmod is needed because the umask can strip group-write from the mode given to open.
    const bool planted = fd >= 0 && ::fchmod(fd, 0660) == 0 && ::ftruncate(fd, sizeBytes) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!planted)
        throw std::runtime_error("cannot plant " + path);
}

RefusedObject::~RefusedObject()
{
    ::unlink(path.c_str());
}

long long realtimeMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Example: 12 s and 345678901 ns gives 12000 + 345 = 12345 ms.
    return (long long) ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

PeerProcess::PeerProcess(const std::vector<std::string>& args,
                         const std::vector<std::string>& unset)
{
    // Close-on-exec: a peer started later must not hold this one's output open.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    std::vector<char*> argv;
    std::string program = BUS_PEER_PATH;
    argv.push_back(program.data());
    // execve takes non-const char*, so argv points into copies that outlive the call.
    auto copies = args;
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Built before the fork: the child only execs.
    std::vector<char*> envp;
    // Keeps every variable of this process except those named in unset. The pointers still refer
    // to environ's own strings.
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry = *variable;
        const auto name = entry.substr(0, entry.find('='));
        if (std::find(unset.begin(), unset.end(), name) == unset.end())
            envp.push_back(*variable);
    }
    envp.push_back(nullptr);

    child = ::fork();
    // The child sends the pipe's write end to stdout, closes both original ends, and replaces
    // itself with the peer.
    if (child == 0)
    {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the atexit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    ::close(fds[1]);
    // The parent closed its write end, so read reports end of file once the child and its copies
    // are gone.
    outFd = fds[0];
}

PeerProcess::~PeerProcess()
{
    if (child > 0)
    {
        ::kill(child, SIGKILL);
        // Kills and reaps a child still running, so none is left as a zombie.
        wait();
    }
    if (outFd >= 0)
        ::close(outFd);
}

std::string PeerProcess::readLine()
{
    for (;;)
    {
        // Serves whole lines already buffered before reading more.
        if (const auto newline = pending.find('\n'); newline != std::string::npos)
        {
            auto line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        char buffer[256];
        const auto n = ::read(outFd, buffer, sizeof(buffer));
        // On end of file or error an empty line is returned, and any partial line stays in
        // pending.
        if (n <= 0)
            return {};
        pending.append(buffer, (size_t) n);
        // Everything read also goes to collected, so output() includes the lines readLine has
        // returned.
        collected.append(buffer, (size_t) n);
    }
}

int PeerProcess::wait()
{
    if (child <= 0)
        return -1;
    char buffer[4096];
    // Drains the pipe before waitpid, so a child blocked on a full pipe can still finish.
    for (ssize_t n; (n = ::read(outFd, buffer, sizeof(buffer))) > 0;)
        collected.append(buffer, (size_t) n);
    int status = 0;
    ::waitpid(child, &status, 0);
    child = -1;
    // A child killed by SIGKILL gives -9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

void PeerProcess::kill(int signal)
{
    if (child > 0)
        ::kill(child, signal);
}

} // namespace tarnwick::test
