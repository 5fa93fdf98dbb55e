#pragma once

#include "bus/SharedAtomics.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The shared block through which the Receivers of one edition keep their
// settings equal. Every Receiver of the edition maps the same object, so the
// layout is an external format: offsets and sizes never change. There is no
// magic, version or initialisation: a fresh object is zero-filled, and an
// all-zero block means that nothing was published yet.
//
// changeCounter is a sequence lock over the rest of the block:
//
//   0          nothing was ever published;
//   even       a complete publish is in the block;
//   odd        a writer is storing a publish right now.
//
// A writer claims the block by a compare-and-swap from an even value c to c+1
// (so two writers never store fields at the same time), stores every field,
// and releases by a compare-and-swap from c+1 to c+2. A release that would land
// on 0 after the counter wrapped lands on 2 instead, so 0 keeps its meaning. A
// reader loads the counter, copies the fields and loads the counter again; the
// copy is one complete publish only when both loads gave the same even value.
//
// A writer that dies between claim and release would leave the counter odd for
// good. A poller that sees the same odd value for at least a second voids that
// claim: it claims over it (odd value + 2), stores a publish with
// publisherActiveMs 0, which no reader ever applies, and releases. A writer
// stalled for that long inside its dozen stores is taken for dead; its own
// release then fails and it drops its publish.

namespace tarnwick
{

template <std::size_t NumValues> struct ParamSyncBlock
{
    std::int32_t changeCounter;     // the sequence above
    std::uint32_t writerToken;      // token of the instance that published last
    std::int64_t publishMs;         // wall clock of that publish; written, never read
    std::int64_t publisherActiveMs; // the publisher's latest audio activity; 0 = never apply
    float values[NumValues];        // plain values, in the edition's order
    std::uint32_t reserved;         // never written or read
};

/** One publish as a writer stores it and a reader copies it. */
template <std::size_t NumValues> struct ParamSyncRecord
{
    std::uint32_t writerToken = 0;
    std::int64_t publishMs = 0;
    std::int64_t publisherActiveMs = 0;
    std::array<float, NumValues> values{};
};

namespace paramSync
{

constexpr bool isClaimed(std::int32_t counter) noexcept
{
    return (counter & 1) != 0;
}

constexpr std::int32_t plusOne(std::int32_t counter) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

/** The even value that releases a claim; never 0. */
constexpr std::int32_t releaseValue(std::int32_t claimed) noexcept
{
    const auto next = plusOne(claimed);
    return next == 0 ? 2 : next;
}

/** The counter a claim will end at: a joining reader takes it as already seen,
    so a publish in progress when it joins is never applied. */
constexpr std::int32_t settled(std::int32_t counter) noexcept
{
    return isClaimed(counter) ? releaseValue(counter) : counter;
}

/** How often a writer re-reads a claimed or contended counter before it gives
    up; the holder's stores take nanoseconds unless it is descheduled. */
inline constexpr int claimAttempts = 64;

template <std::size_t N>
void storeFields(ParamSyncBlock<N>& block, const ParamSyncRecord<N>& record) noexcept
{
    // Release stores: a reader whose acquire load sees any of them also sees
    // the claim before it, so its second counter load cannot pass.
    constexpr auto order = std::memory_order_release;
    shared(block.writerToken).store(record.writerToken, order);
    for (std::size_t k = 0; k < N; ++k)
        shared(block.values[k]).store(record.values[k], order);
    shared(block.publishMs).store(record.publishMs, order);
    shared(block.publisherActiveMs).store(record.publisherActiveMs, order);
}

/** Stores one complete publish. Returns the counter it released, or nothing
    when the block stayed claimed by another writer (try again later). */
template <std::size_t N>
std::optional<std::int32_t> publish(ParamSyncBlock<N>& block,
                                    const ParamSyncRecord<N>& record) noexcept
{
    auto counter = shared(block.changeCounter);
    auto current = counter.load(std::memory_order_acquire);
    for (int attempt = 0; attempt < claimAttempts; ++attempt)
    {
        if (isClaimed(current))
        {
            current = counter.load(std::memory_order_acquire);
            continue;
        }
        const auto claimed = plusOne(current);
        if (!counter.compare_exchange_weak(current, claimed, std::memory_order_acquire,
                                           std::memory_order_acquire))
            continue;

        storeFields(block, record);
        auto expected = claimed;
        const auto released = releaseValue(claimed);
        if (!counter.compare_exchange_strong(expected, released, std::memory_order_release,
                                             std::memory_order_relaxed))
            return std::nullopt; // voided as stale while we stalled
        return released;
    }
    return std::nullopt;
}

enum class ReadResult
{
    complete,   // `record` holds the publish of `counter`
    inProgress, // a writer holds the claim `counter`
    torn        // the counter moved during the copy
};

template <std::size_t N>
ReadResult read(const ParamSyncBlock<N>& block, std::int32_t& counter,
                ParamSyncRecord<N>& record) noexcept
{
    auto& mutableBlock = const_cast<ParamSyncBlock<N>&>(block);
    auto sequence = shared(mutableBlock.changeCounter);
    counter = sequence.load(std::memory_order_acquire);
    if (isClaimed(counter))
        return ReadResult::inProgress;

    constexpr auto order = std::memory_order_acquire;
    record.writerToken = shared(mutableBlock.writerToken).load(order);
    for (std::size_t k = 0; k < N; ++k)
        record.values[k] = shared(mutableBlock.values[k]).load(order);
    record.publishMs = shared(mutableBlock.publishMs).load(order);
    record.publisherActiveMs = shared(mutableBlock.publisherActiveMs).load(order);

    return sequence.load(std::memory_order_acquire) == counter ? ReadResult::complete
                                                               : ReadResult::torn;
}

/** Takes over the stale claim `staleCounter` and leaves a publish that no
    reader applies. Returns the released counter, or nothing when the claim
    moved on in the meantime. */
template <std::size_t N>
std::optional<std::int32_t> voidClaim(ParamSyncBlock<N>& block, std::int32_t staleCounter,
                                      std::uint32_t token, std::int64_t nowMs) noexcept
{
    if (!isClaimed(staleCounter))
        return std::nullopt;
    auto counter = shared(block.changeCounter);
    auto expected = staleCounter;
    const auto claimed = plusOne(plusOne(staleCounter));
    if (!counter.compare_exchange_strong(expected, claimed, std::memory_order_acquire,
                                         std::memory_order_relaxed))
        return std::nullopt;

    shared(block.writerToken).store(token, std::memory_order_release);
    shared(block.publishMs).store(nowMs, std::memory_order_release);
    shared(block.publisherActiveMs).store(std::int64_t{0}, std::memory_order_release);
    expected = claimed;
    const auto released = releaseValue(claimed);
    if (!counter.compare_exchange_strong(expected, released, std::memory_order_release,
                                         std::memory_order_relaxed))
        return std::nullopt;
    return released;
}

} // namespace paramSync

} // namespace tarnwick
