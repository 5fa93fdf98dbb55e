// Preloaded (LD_PRELOAD) into a test host to widen the windows in which its shutdown
// could race, as a loaded machine does now and then:
//   TARNWICK_SLOW_POLL_MS  sleep before every poll()/ppoll() of a thread other than the
//                          main one (the host's message thread), so that several of its
//                          descriptors become ready in one dispatch pass;
//   TARNWICK_SLOW_POST_MS  sleep after every write() to a socket from the main thread,
//                          which is how a post to the message queue wakes that thread.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// Built with hidden symbols like every target here; these must interpose the C library's.
#define SLOW_CALLS_EXPORT __attribute__((visibility("default")))

namespace
{
int millisecondsFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

const int pollDelayMs = millisecondsFromEnvironment("TARNWICK_SLOW_POLL_MS");
const int postDelayMs = millisecondsFromEnvironment("TARNWICK_SLOW_POST_MS");

bool onMainThread()
{
    return gettid() == getpid();
}

void sleepFor(int ms)
{
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) == -1 && errno == EINTR)
    {
    }
}

void slowPoll()
{
    if (pollDelayMs > 0 && !onMainThread())
        sleepFor(pollDelayMs);
}

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" SLOW_CALLS_EXPORT int poll(pollfd* fds, nfds_t count, int timeoutMs)
{
    static const auto real = next<int (*)(pollfd*, nfds_t, int)>("poll");
    slowPoll();
    return real(fds, count, timeoutMs);
}

extern "C" SLOW_CALLS_EXPORT int ppoll(pollfd* fds, nfds_t count, const timespec* timeout,
                                       const sigset_t* mask)
{
    static const auto real =
        next<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
    slowPoll();
    return real(fds, count, timeout, mask);
}

extern "C" SLOW_CALLS_EXPORT ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    const auto written = real(fd, data, size);
    const auto error = errno;
    struct stat status;
    if (postDelayMs > 0 && onMainThread() && fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode))
        sleepFor(postDelayMs);
    errno = error;
    return written;
}
