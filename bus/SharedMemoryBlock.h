#pragma once

#include "bus/platform/NamedSharedObject.h"

#include <cstdint>
#include <juce_core/juce_core.h>

namespace tarnwick
{

/**
    One named shared-memory mapping: opens the object of the user's session by
    name, creates it zero-filled when it does not exist yet, and maps the
    requested size. Failure is silent: the view stays null and the owner
    switches off the feature that needs it.
*/
class SharedMemoryBlock
{
public:
    SharedMemoryBlock() = default;
    ~SharedMemoryBlock() { close(); }

    SharedMemoryBlock(const SharedMemoryBlock&) = delete;
    SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;

    void openOrCreate(const juce::String& suffix, std::int32_t size);

    /** Unmaps the view and releases the handle; safe to call again. */
    void close() noexcept;

    std::uint8_t* view() const noexcept { return viewBytes; }
    std::int32_t sizeBytes() const noexcept { return size; }
    bool hasHandle() const noexcept { return mappingHandle.isValid(); }

    /** The operating-system name of the object for a suffix. */
    static std::string objectNameFor(const juce::String& suffix);

private:
    std::int32_t size = 0;
    std::uint8_t* viewBytes = nullptr;
    platform::NamedSharedObject mappingHandle;
};

} // namespace tarnwick
