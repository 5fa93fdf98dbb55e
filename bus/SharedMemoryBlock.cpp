/*
 * Opens the named shared-memory object for a suffix, joining a live one or else creating it, then
 * maps the requested size. Any failure leaves a null view and a zero size.
 */
#include "bus/SharedMemoryBlock.h"

namespace tarnwick
{

std::string SharedMemoryBlock::objectNameFor(const juce::String& suffix)
{
    return ("TK" + juce::File::createLegalFileName(suffix)).toStdString();
}

void SharedMemoryBlock::openOrCreate(const juce::String& suffix, std::int32_t requestedSize)
{
    close();
    size = requestedSize;

    const auto name = objectNameFor(suffix);
    mappingHandle = platform::NamedSharedObject::open(name);
    if (!mappingHandle.isValid())
        mappingHandle = platform::NamedSharedObject::create(name, (std::size_t) std::max(size, 0));

    if (mappingHandle.isValid() && size > 0)
        viewBytes = static_cast<std::uint8_t*>(mappingHandle.map((std::size_t) size));

    // A failed map and a zero or negative request both end with a null view here, so sizeBytes
    // reports 0 whenever view is null.
    if (viewBytes == nullptr)
        size = 0;
}

void SharedMemoryBlock::close() noexcept
{
    platform::NamedSharedObject::unmap(viewBytes, (std::size_t) size);
    viewBytes = nullptr;
    mappingHandle.close();
    size = 0;
}

} // namespace tarnwick
