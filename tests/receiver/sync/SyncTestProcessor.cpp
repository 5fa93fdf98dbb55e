/*
 * Gives each test a distinct shared-memory block name from the process id and a per-process
 * counter, and maps a stress set to one normalised value per parameter.
 */
#include "SyncTestProcessor.h"
#include "SyncStress.h"

#include <unistd.h>

namespace tarnwick::test
{

std::string uniqueBlockName(const std::string& tag)
{
    static std::atomic<int> counter{0};
    return "test_sync_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

float stressNormalised(const juce::String& id, int set)
{
    if (id == receiverIds::eqCarve)
        return (float) (set & 1);
    if (id == receiverIds::lookahead)
        return (float) (set % 6) / 5.0f;
    // For example, set 3 gives 3.5 / 16 = 0.21875.
    return ((float) set + 0.5f) / (float) numStressSets;
}

} // namespace tarnwick::test
