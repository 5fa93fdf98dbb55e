/*
 * Proposes default channels round robin from one int32 counter in a shared memory block, and moves
 * that counter on past channels users pick.
 */
#include "bus/BusAssignmentManager.h"

#include "bus/SharedAtomics.h"

namespace tarnwick
{

BusAssignmentManager::BusAssignmentManager(const juce::String& counterSuffix)
{
    block.openOrCreate(counterSuffix, sizeof(std::int32_t));
    counter = reinterpret_cast<std::int32_t*>(block.view());
}

int BusAssignmentManager::claimDefaultChoice() noexcept
{
    if (counter == nullptr)
        return -1;

    if (assigned < 1)
    {
        auto next = shared(*counter);
        const auto old = next.fetch_add(1, std::memory_order_acq_rel);
        // Wraps the counter after 3. For example, a counter at 3 yields old 3 and is reset to 0,
        // so this instance gets choice 3 and the next one gets 0.
        if (next.load(std::memory_order_acquire) > numChoices - 1)
            next.exchange(0, std::memory_order_acq_rel);
        // Only the first claim touches the counter; later calls return the same choice. A corrupt
        // negative old gives a negative choice, which the range check below turns into -1.
        assigned = old % numChoices + 1;
    }

    const int choice = assigned - 1;
    return choice >= 0 && choice < numChoices ? choice : -1;
}

void BusAssignmentManager::noteChoiceIndex(int choice) noexcept
{
    if (counter == nullptr)
        return;
    assigned = choice + 1;
    // Storing choice + 1 makes the next claim take the following channel. For example, a noted
    // choice of 3 stores 0.
    shared(*counter).store((choice + 1) % numChoices, std::memory_order_release);
}

void BusAssignmentManager::close() noexcept
{
    assigned = -1;
    counter = nullptr;
    block.close();
}

} // namespace tarnwick
