#pragma once

#include <atomic>
#include <cstdint>

namespace tarnwick
{

// Shared-memory fields are plain integers and floats in a mapped segment that
// other processes touch at the same time. They are only ever accessed through
// std::atomic_ref, which on these widths compiles to single naturally aligned
// loads and stores. Lock-free is required: a lock inside the atomic would live
// in this process only and protect nothing across processes.
template <typename T>
inline constexpr bool sharedAtomicOk = std::atomic_ref<T>::is_always_lock_free && sizeof(T) <= 8;

static_assert(sharedAtomicOk<std::int32_t>);
static_assert(sharedAtomicOk<std::uint32_t>);
static_assert(sharedAtomicOk<std::int64_t>);
static_assert(sharedAtomicOk<std::uint64_t>);
static_assert(sharedAtomicOk<float>);
static_assert(sharedAtomicOk<double>);

template <typename T> std::atomic_ref<T> shared(T& field) noexcept
{
    static_assert(sharedAtomicOk<T>);
    return std::atomic_ref<T>(field);
}

/** Reads a field that may be written by other processes; no ordering. */
template <typename T> T loadRelaxed(const T& field) noexcept
{
    return shared(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <typename T, typename V> void storeRelaxed(T& field, V value) noexcept
{
    shared(field).store(static_cast<T>(value), std::memory_order_relaxed);
}

} // namespace tarnwick
