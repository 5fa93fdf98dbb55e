#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Saved states no plug-in wrote, as a damaged or crafted project hands them
// over: the plug-ins' own wrapper ("VC2!", length, UTF-8 XML, zero) around
// text the framework's XML parser must never see.
namespace tarnwick::test::hostile
{

inline juce::MemoryBlock stateBlob(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write("VC2!", 4);
    out.writeInt((int) text.size());
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

inline const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

/** Elements nested `levels` deep inside the root: 50,000 levels make about
    350 KB, and a parser that recurses per level overflows its stack. */
inline std::string nestedText(int levels)
{
    std::string text = declaration + "<Parameters>";
    text.reserve(text.size() + (size_t) levels * 7 + 16);
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text + "</Parameters>";
}

/** A state of at least `bytes` bytes that is otherwise well formed: the
    same PARAM over and over. */
inline std::string oversizedText(size_t bytes)
{
    std::string text = declaration + "<Parameters>";
    while (text.size() < bytes)
        text += "<PARAM id=\"gate\" value=\"-12.0\"/>";
    return text + "</Parameters>";
}

inline juce::MemoryBlock deeplyNested()
{
    return stateBlob(nestedText(50000));
}
inline juce::MemoryBlock twoMegabytes()
{
    return stateBlob(oversizedText(2 * 1024 * 1024));
}

} // namespace tarnwick::test::hostile
