#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarnwick::test
{

/** A shared-memory suffix no other test or process uses. */
std::string uniqueSuffix(const std::string& tag);

/** An object planted under a suffix as another user could have left it
    (group-writable, the requested size): the platform layer refuses to open it
    or to create another, so whatever maps that suffix runs without it. It is
    removed again at the end. */
class RefusedObject
{
public:
    RefusedObject(const std::string& suffix, int sizeBytes);
    ~RefusedObject();

    RefusedObject(const RefusedObject&) = delete;
    RefusedObject& operator=(const RefusedObject&) = delete;

private:
    std::string path;
};

/** A child process running the bus peer program with the given arguments;
    its standard output is collected by wait(). */
class PeerProcess
{
public:
    /** Starts the peer with this process's environment, less the variables
        named in `unset`. */
    explicit PeerProcess(const std::vector<std::string>& args,
                         const std::vector<std::string>& unset = {});
    ~PeerProcess();

    /** Reads the first line the peer prints (blocks until it does). */
    std::string readLine();
    /** Waits for exit; returns the exit status (-signal when killed). */
    int wait();
    std::string output() const { return collected; }
    void kill(int signal);
    pid_t pid() const { return child; }

private:
    pid_t child = -1;
    int outFd = -1;
    std::string collected;
    std::string pending;
};

/** Every value of `key=<integer>` in a peer's output, in order. */
std::vector<long long> fieldValues(const std::string& text, const std::string& key);

/** The first value of `key=<integer>`, or -1 when there is none. */
long long fieldValue(const std::string& text, const std::string& key);

/** Milliseconds on CLOCK_REALTIME, shared by all processes: peers spin until
    a common start time so that they really act at the same moment. */
long long realtimeMs();

} // namespace tarnwick::test
