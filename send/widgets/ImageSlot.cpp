#include "send/widgets/ImageSlot.h"

#include <cstdio>
#include <exception>

namespace tarnwick
{

const juce::Image* ImageSlot::load(ResourceLookup lookup, const char* resourceName)
{
    if (image.isValid())
        return &image;

    try
    {
        int size = 0;
        const auto* data = lookup != nullptr ? lookup(resourceName, size) : nullptr;

        if (data == nullptr)
        {
            image = {};
            return nullptr;
        }

        // Too short or not an image: stored invalid, so the next use decodes again.
        image = juce::ImageFileFormat::loadFrom(data, (size_t) juce::jmax(0, size));
    }
    catch (const std::exception&)
    {
        // The slot stays as it was; the control is drawn without this image.
    }

    return get();
}

Filmstrip::Filmstrip(const char* prefixIn, int digitsIn, int firstFrame, int lastFrame)
    : prefix(prefixIn), digits(digitsIn), first(firstFrame), last(lastFrame),
      slots((size_t) (lastFrame - firstFrame + 1))
{
}

juce::String Filmstrip::resourceName(int frame) const
{
    char name[96];
    std::snprintf(name, sizeof(name), "%s%0*d_png", prefix, digits, frame);
    return name;
}

const juce::Image* Filmstrip::load(ResourceLookup lookup, int frame)
{
    if (frame < first || frame > last)
        return nullptr;

    char name[96];
    std::snprintf(name, sizeof(name), "%s%0*d_png", prefix, digits, frame);
    return slots[(size_t) (frame - first)].load(lookup, name);
}

} // namespace tarnwick
