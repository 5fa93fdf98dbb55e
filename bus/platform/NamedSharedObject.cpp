#include "bus/platform/NamedSharedObject.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::platform
{
namespace
{
constexpr const char* shmDirectory = "/dev/shm/";

// Bounds the retries when the object under a name keeps being replaced while
// we try to join it; each round means another process made progress.
constexpr int maxJoinAttempts = 64;

// Characters of a namespace that are kept; the rest is ignored.
constexpr long maxNamespaceLength = 32;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Only our own private objects are ever used: anything another user could
// have created, or could read or write, is refused.
bool isPrivateToUs(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Whether `path` still names the file open on `fd`.
bool pathRefersTo(const std::string& path, int fd)
{
    struct stat byPath
    {
    }, byFd{};
    return ::lstat(path.c_str(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 && sameFile(byPath, byFd);
}

int flockRetrying(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

enum class JoinResult
{
    joined,
    absent,
    retry,
    refused
};

// Opens the object at `path` and takes a shared hold on it. An object that no
// live process holds is left over from processes that exited or crashed: it is
// removed so that the caller creates a fresh one.
JoinResult join(const std::string& path, int& fdOut)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? JoinResult::absent : JoinResult::refused;

    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !isPrivateToUs(st))
    {
        ::close(fd);
        return JoinResult::refused;
    }

    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
    {
        // Nobody holds it: an orphan. Holding it exclusively, nobody can join
        // it meanwhile, so removing it cannot pull it from under a user.
        if (pathRefersTo(path, fd))
            ::unlink(path.c_str());
        ::close(fd);
        return JoinResult::retry;
    }

    if (flockRetrying(fd, LOCK_SH) != 0)
    {
        ::close(fd);
        return JoinResult::refused;
    }

    // The last holder may have removed it between our open and our lock.
    if (!pathRefersTo(path, fd))
    {
        ::close(fd);
        return JoinResult::retry;
    }

    fdOut = fd;
    return JoinResult::joined;
}

std::string temporaryPathFor(const std::string& path)
{
    std::random_device seed;
    const auto slash = path.find_last_of('/');
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + "." +
           std::to_string(::getpid()) + "." + std::to_string(seed());
}
} // namespace

NamedSharedObject::NamedSharedObject(int fdIn, std::string pathIn) noexcept
    : fd(fdIn), path(std::move(pathIn))
{
}

NamedSharedObject::~NamedSharedObject()
{
    close();
}

NamedSharedObject::NamedSharedObject(NamedSharedObject&& other) noexcept
    : fd(other.fd), path(std::move(other.path))
{
    other.fd = -1;
}

NamedSharedObject& NamedSharedObject::operator=(NamedSharedObject&& other) noexcept
{
    if (this != &other)
    {
        close();
        fd = other.fd;
        path = std::move(other.path);
        other.fd = -1;
    }
    return *this;
}

std::string NamedSharedObject::pathFor(const std::string& name)
{
    return pathFor(name, std::getenv(namespaceVariable));
}

std::string NamedSharedObject::pathFor(const std::string& name, const char* namespaceValue)
{
    auto path = shmDirectory + name + "." + std::to_string(::geteuid());
    if (namespaceValue == nullptr || *namespaceValue == 0)
        return path;

    // Test runs set a namespace so they never meet the objects of a user's
    // running session. Only a short run of plain characters is taken, so the
    // value cannot lead the path anywhere else; any other character becomes
    // '_' rather than vanishing, so a namespace that is set is never empty.
    path += '.';
    for (const char* c = namespaceValue; *c != 0 && c - namespaceValue < maxNamespaceLength; ++c)
        path += std::isalnum((unsigned char) *c) || *c == '_' || *c == '-' ? *c : '_';
    return path;
}

NamedSharedObject NamedSharedObject::open(const std::string& name)
{
    const auto path = pathFor(name);
    for (int attempt = 0; attempt < maxJoinAttempts; ++attempt)
    {
        int fd = -1;
        switch (join(path, fd))
        {
        case JoinResult::joined:
            return {fd, path};
        case JoinResult::retry:
            continue;
        case JoinResult::absent:
        case JoinResult::refused:
            return {};
        }
    }
    return {};
}

NamedSharedObject NamedSharedObject::create(const std::string& name, std::size_t sizeBytes)
{
    const auto path = pathFor(name);
    for (int attempt = 0; attempt < maxJoinAttempts; ++attempt)
    {
        const auto temporary = temporaryPathFor(path);
        const int fd =
            ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return {};

        // Sized and held before it gets its name, so no opener ever sees a
        // short object or one that nobody holds.
        const bool ready = ::fchmod(fd, 0600) == 0 &&
                           ::ftruncate(fd, static_cast<off_t>(sizeBytes)) == 0 &&
                           flockRetrying(fd, LOCK_SH) == 0;
        const bool linked = ready && ::link(temporary.c_str(), path.c_str()) == 0;
        const int linkError = errno;
        ::unlink(temporary.c_str());

        if (linked)
            return {fd, path};

        ::close(fd);
        if (!ready || linkError != EEXIST)
            return {};

        // Another process created it first: use theirs.
        int existing = -1;
        switch (join(path, existing))
        {
        case JoinResult::joined:
            return {existing, path};
        case JoinResult::retry:
        case JoinResult::absent:
            continue;
        case JoinResult::refused:
            return {};
        }
    }
    return {};
}

void* NamedSharedObject::map(std::size_t sizeBytes) const
{
    struct stat st
    {
    };
    if (fd < 0 || sizeBytes == 0 || ::fstat(fd, &st) != 0 ||
        static_cast<std::size_t>(st.st_size) < sizeBytes)
        return nullptr;

    void* view = ::mmap(nullptr, sizeBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return view == MAP_FAILED ? nullptr : view;
}

void NamedSharedObject::unmap(void* view, std::size_t sizeBytes) noexcept
{
    if (view != nullptr)
        ::munmap(view, sizeBytes);
}

void NamedSharedObject::close() noexcept
{
    if (fd < 0)
        return;

    // Converting our shared hold to an exclusive one succeeds only when no
    // other handle, in any process, still holds the object.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && pathRefersTo(path, fd))
        ::unlink(path.c_str());

    ::close(fd);
    fd = -1;
}

} // namespace tarnwick::platform
