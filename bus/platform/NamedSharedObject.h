#pragma once

#include <cstddef>
#include <string>

namespace tarnwick::platform
{

/**
    A named shared-memory object with the semantics the bus relies on:

    - names are private to the effective user: the object lives at
      /dev/shm/<name>.<euid>, is created with mode 0600, and an object that is
      not a regular file owned by this user with no group or other access is
      refused;
    - a created object is zero-filled and has its full size before any other
      process can open it (it is sized under a temporary name and then linked
      into place);
    - the object disappears with its last handle, even when holders crash:
      every handle holds a shared flock on it, the last closer (the one that
      can take the lock exclusively) unlinks it, and an opener that finds an
      object nobody holds removes it and starts afresh.

    A handle is not thread-safe; it belongs to one owner.
*/
class NamedSharedObject
{
public:
    NamedSharedObject() = default;
    ~NamedSharedObject();

    NamedSharedObject(NamedSharedObject&&) noexcept;
    NamedSharedObject& operator=(NamedSharedObject&&) noexcept;
    NamedSharedObject(const NamedSharedObject&) = delete;
    NamedSharedObject& operator=(const NamedSharedObject&) = delete;

    /** The existing live object of that name, or an invalid handle. */
    static NamedSharedObject open(const std::string& name);

    /** A new zero-filled object of sizeBytes, or the existing one if another
        process created it first; an invalid handle on failure. */
    static NamedSharedObject create(const std::string& name, std::size_t sizeBytes);

    bool isValid() const noexcept { return fd >= 0; }

    /** Maps exactly sizeBytes read-write; null when the object is smaller
        (touching past its end would fault) or mapping fails. */
    void* map(std::size_t sizeBytes) const;

    static void unmap(void* view, std::size_t sizeBytes) noexcept;

    /** Releases the handle; the last holder removes the object. */
    void close() noexcept;

    /** Where the object of a name lives in the file system, in the namespace
        this process's environment gives. */
    static std::string pathFor(const std::string& name);

    /** The same for a given namespace; null or empty is the session-wide one. */
    static std::string pathFor(const std::string& name, const char* namespaceValue);

    /** Set in the environment, keeps a process and its children apart from
        every other namespace: objects then live at /dev/shm/<name>.<euid>.<ns>.
        Unset (as in any host), the objects are the user's session-wide ones. */
    static constexpr const char* namespaceVariable = "TARNWICK_SHM_NAMESPACE";

private:
    NamedSharedObject(int fd, std::string path) noexcept;

    int fd = -1;
    std::string path;
};

} // namespace tarnwick::platform
