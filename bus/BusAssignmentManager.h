#pragma once

#include "bus/SharedMemoryBlock.h"

#include <atomic>
#include <cstdint>

namespace tarnwick
{

/**
    Proposes each new instance's default channel from a counter shared by all
    instances of one kind (all Sends, or all Receivers), round robin, and moves
    the counter on past every channel a user picks.
*/
class BusAssignmentManager
{
public:
    static constexpr const char* sendCounterSuffix = "owlnest17_BusAssignment";
    static constexpr const char* receiverCounterSuffix = "owlnest17_RecAssignment";
    static constexpr int numChoices = 4;

    explicit BusAssignmentManager(const juce::String& counterSuffix);
    ~BusAssignmentManager() { close(); }

    BusAssignmentManager(const BusAssignmentManager&) = delete;
    BusAssignmentManager& operator=(const BusAssignmentManager&) = delete;

    /** Sets a four-item choice parameter to this instance's default, inside a
        change gesture. Call before listening to the parameter. */
    template <typename ChoiceParameter> void takeDefaultChoice(ChoiceParameter& parameter)
    {
        const int choice = claimDefaultChoice();
        if (choice < 0)
            return;
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost((float) choice / (float) (numChoices - 1));
        parameter.endChangeGesture();
    }

    /** Records the parameter's current choice; the next new instance takes
        the one after it. */
    template <typename ChoiceParameter> void noteChoice(const ChoiceParameter& parameter)
    {
        noteChoiceIndex(parameter.getIndex());
    }

    /** The default choice 0 … 3, or -1 for none (no counter, or a corrupt one). */
    int claimDefaultChoice() noexcept;
    void noteChoiceIndex(int choice) noexcept;

    void close() noexcept;

    bool isMapped() const noexcept { return counter != nullptr; }
    int assignedIndex() const noexcept { return assigned.load(std::memory_order_relaxed); }

private:
    SharedMemoryBlock block;
    std::int32_t* counter = nullptr;
    // choice + 1; below 1 means none. Choices may be noted on the audio thread.
    std::atomic<std::int32_t> assigned{-1};
};

} // namespace tarnwick
