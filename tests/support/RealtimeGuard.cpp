/*
 * Counts, for each thread separately, the heap allocations and mutex locks made while a
 * RealtimeGuard is alive. It works by defining malloc, calloc, realloc, aligned_alloc,
 * posix_memalign and pthread_mutex_lock with default visibility, so the program and the modules it
 * loads call these instead. Each allocation wrapper records its caller's return address and passes
 * the request on to glibc's internal allocator; the global operator new forms sit on std::malloc
 * and are counted through it. The guard's constructor finds the address ranges of the dynamic
 * linker and of the program, clears the thread-local counters and arms them, and the accessors
 * read the calling thread's counters.
 */
#include "RealtimeGuard.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <new>
#include <pthread.h>

// Calling these internal entry points rather than malloc itself keeps the wrappers below from
// calling back into themselves.
extern "C"
{
    // glibc's own allocator, under the names it keeps for those who replace malloc.
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
}

namespace
{
// Thread-local, so only the thread that built the guard is armed and counted; allocations and
// locks on other threads pass through uncounted.
thread_local bool armed = false;
thread_local int allocationCount = 0;
thread_local int threadStorageCount = 0;
thread_local int lockCount = 0;
thread_local int moduleLockCount = 0;

struct AddressRange
{
    // Half-open range: end is one past the last byte of the highest loaded segment, and an end of
    // zero means the range has not been found.
    std::uintptr_t begin = 0, end = 0;
};
// The dynamic linker, to tell its allocations apart, and the test program
// itself, to tell its locks from those of the modules it loads.
AddressRange loader, program;

bool inRange(const AddressRange& range, void* address)
{
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    return a >= range.begin && a < range.end;
}

void findRanges()
{
    // The ranges are searched for once per process; a loader range already found stops later
    // searches.
    if (loader.end != 0)
        return;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*)
        {
            // The main program is reported with a null or empty name, and the dynamic linker is
            // recognised by "ld-linux" in its path; every other module is skipped.
            const bool isProgram = info->dlpi_name == nullptr || info->dlpi_name[0] == 0;
            const bool isLoader = !isProgram && std::strstr(info->dlpi_name, "ld-linux") != nullptr;
            if (!isProgram && !isLoader)
                return 0;
            auto& range = isProgram ? program : loader;
            if (range.end != 0)
                return 0;
            for (int k = 0; k < info->dlpi_phnum; ++k)
            {
                const auto& segment = info->dlpi_phdr[k];
                if (segment.p_type != PT_LOAD)
                    continue;
                // The range runs from the lowest to the highest load segment, gaps included:
                // segments at base+0x0 of size 0x1000 and at base+0x3000 of size 0x500 give base
                // to base+0x3500.
                const auto begin = info->dlpi_addr + segment.p_vaddr;
                range.begin = range.begin == 0 ? begin : std::min(range.begin, begin);
                range.end = std::max(range.end, begin + segment.p_memsz);
            }
            return 0;
        },
        nullptr);
}

void count(void* caller)
{
    if (!armed)
        return;
    // The return address tells who asked: a request made from inside the dynamic linker counts as
    // thread-local storage, and anything else counts as an allocation.
    if (inRange(loader, caller))
        ++threadStorageCount;
    else
        ++allocationCount;
}
} // namespace

// Visible to the modules the binary loads, whatever the build's default visibility.
#define TARNWICK_INTERPOSED extern "C" __attribute__((visibility("default")))

// Every allocation of the process goes through here, operator new included,
// and so do those of plug-in modules the binary loads (the link exports these).
TARNWICK_INTERPOSED void* malloc(std::size_t size)
{
    count(__builtin_return_address(0));
    return __libc_malloc(size);
}

TARNWICK_INTERPOSED void* calloc(std::size_t n, std::size_t size)
{
    count(__builtin_return_address(0));
    return __libc_calloc(n, size);
}

TARNWICK_INTERPOSED void* realloc(void* p, std::size_t size)
{
    count(__builtin_return_address(0));
    return __libc_realloc(p, size);
}

TARNWICK_INTERPOSED void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

TARNWICK_INTERPOSED int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    count(__builtin_return_address(0));
    *result = __libc_memalign(alignment, size);
    return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
}

void* operator new(std::size_t size)
{
    // A zero-byte request asks for one byte, so new still returns a distinct pointer; a null
    // result becomes std::bad_alloc.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
// Frees go straight to std::free, which is not wrapped here, so releasing memory is never counted.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

TARNWICK_INTERPOSED int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    // Resolved once, on the first lock, to the next definition after this one in symbol lookup
    // order.
    static const auto real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (armed)
    {
        ++lockCount;
        // A return address outside the program's own segments means a loaded module took the lock.
        if (!inRange(program, __builtin_return_address(0)))
            ++moduleLockCount;
    }
    return real(mutex);
}

namespace tarnwick::test
{

RealtimeGuard::RealtimeGuard()
{
    // The ranges are looked up and the counters cleared before arming, so the guard's own set-up
    // is not counted and each guard starts from zero.
    findRanges();
    allocationCount = 0;
    threadStorageCount = 0;
    moduleLockCount = 0;
    lockCount = 0;
    armed = true;
}

RealtimeGuard::~RealtimeGuard()
{
    armed = false;
}

int RealtimeGuard::allocations() const
{
    return allocationCount;
}
int RealtimeGuard::threadStorageAllocations() const
{
    return threadStorageCount;
}
int RealtimeGuard::locks() const
{
    return lockCount;
}
int RealtimeGuard::moduleLocks() const
{
    return moduleLockCount;
}

} // namespace tarnwick::test
