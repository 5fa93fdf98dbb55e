#pragma once

namespace tarnwick::test
{

/**
    Counts heap allocations and mutex locks made by the current thread while a
    guard is alive. The test binary that links this replaces malloc and the
    global allocation functions and interposes pthread_mutex_lock, for itself
    and for the plug-in modules it loads, so anything the audio thread does
    through new, malloc-backed containers or the framework's locks is seen.
*/
class RealtimeGuard
{
public:
    RealtimeGuard();
    ~RealtimeGuard();

    /** Allocations, apart from those the dynamic linker makes. */
    int allocations() const;
    /** Thread-local storage that the dynamic linker allocates when a thread
        first touches a thread_local of a module loaded at run time. */
    int threadStorageAllocations() const;
    int locks() const;
    /** Locks taken by code of the modules loaded at run time (the plug-ins),
        not by the test program itself (a host's own locks). */
    int moduleLocks() const;
};

} // namespace tarnwick::test
