#pragma once

namespace tarnwick::test
{

/**
    Counts heap allocations and mutex locks made by the current thread while a
    guard is alive. The test binary that links this replaces the global
    allocation functions and interposes pthread_mutex_lock, so anything the
    audio thread does through new, malloc-backed containers or the framework's
    locks is seen.
*/
class RealtimeGuard
{
public:
    RealtimeGuard();
    ~RealtimeGuard();

    int allocations() const;
    int locks() const;
};

} // namespace tarnwick::test
