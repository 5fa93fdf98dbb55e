#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Saved states no plug-in wrote, as a damaged or crafted project hands them
// over: the plug-ins' own wrapper ("VC2!", length, UTF-8 XML, zero) around
// text the framework's XML parser must never see, and damaged forms of the
// section the framework's VST3 wrapper appends to a component state.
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

/** The section the framework's VST3 wrapper appends to a plug-in's own state
    in its component state: eight zero bytes, its private data, the private
    data's size as 64 bits and this marker. */
inline const std::string privateDataMarker = "JUCEPrivateData";

inline juce::MemoryBlock marker()
{
    return juce::MemoryBlock(privateDataMarker.data(), privateDataMarker.size());
}

inline void writeSizeField(juce::MemoryOutputStream& out, juce::uint64 size)
{
    out.writeInt64((juce::int64) size); // little-endian, as the wrapper writes it
}

/** `front`, then the wrapper's section around `privateData`, its size field
    saying `sizeField`. */
inline juce::MemoryBlock withSection(const juce::MemoryBlock& front,
                                     const juce::MemoryBlock& privateData, juce::uint64 sizeField)
{
    juce::MemoryOutputStream out;
    out << front;
    out.writeInt64(0);
    out << privateData;
    writeSizeField(out, sizeField);
    out << marker();
    return out.getMemoryBlock();
}

/** A component state with its size field (the eight bytes before the marker)
    set to `size`. */
inline juce::MemoryBlock withSizeField(juce::MemoryBlock state, juce::uint64 size)
{
    juce::MemoryOutputStream field;
    writeSizeField(field, size);
    state.copyFrom(field.getData(), (int) (state.getSize() - privateDataMarker.size() - 8), 8);
    return state;
}

/** A component state with one byte of its size field, the most significant,
    set to 1: the size grows by 2^56. */
inline juce::MemoryBlock withSizeFieldTopByteSet(juce::MemoryBlock state)
{
    state[state.getSize() - privateDataMarker.size() - 1] = 1;
    return state;
}

/** 23 bytes: a size field and the marker, nothing before them. */
inline juce::MemoryBlock sizeFieldAndMarker(juce::uint64 size)
{
    juce::MemoryOutputStream out;
    writeSizeField(out, size);
    out << marker();
    return out.getMemoryBlock();
}

/** "VC2!", a length of 0x7fffffff, "<Parameters/>", then a size field and the
    marker, the size chosen so that a wrapper subtracting it unchecked (the
    size, the marker, the size field and the eight zeros from the whole) is
    left with (int) 0x7fff0000 bytes for the plug-in, 2 GB past these 44. */
inline juce::MemoryBlock overlongClaim()
{
    juce::MemoryOutputStream out;
    out.write("VC2!", 4);
    out.writeInt(0x7fffffff);
    out << "<Parameters/>";
    const auto total = (juce::uint64) out.getDataSize() + 8 + privateDataMarker.size();
    writeSizeField(out, total - privateDataMarker.size() - 16 - 0x7fff0000u);
    out << marker();
    return out.getMemoryBlock();
}

/** Private data as the framework writes a tree, one child per level,
    `levels` deep (five bytes a level): a reader that recurses per level
    overflows its stack. */
inline juce::MemoryBlock nestedPrivateData(int levels)
{
    juce::MemoryOutputStream out;
    out.writeString(privateDataMarker); // the tree's type
    out.writeCompressedInt(0);          // no properties
    out.writeCompressedInt(1);          // one child
    for (int i = 0; i < levels; ++i)
    {
        out.writeString("a");
        out.writeCompressedInt(0);
        out.writeCompressedInt(i + 1 < levels ? 1 : 0);
    }
    return out.getMemoryBlock();
}

/** Private data of a tree that claims 2^31 - 1 properties and holds none: a
    reader that believes the count loops for minutes. */
inline juce::MemoryBlock privateDataClaimingProperties()
{
    juce::MemoryOutputStream out;
    out.writeString(privateDataMarker);
    out.writeCompressedInt(0x7fffffff);
    return out.getMemoryBlock();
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
