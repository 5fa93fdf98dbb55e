#include "send/common/PluginState.h"

#include <cmath>
#include <optional>

namespace tarnwick
{
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"
constexpr int headerSize = 8;

// Full-length UTF-8 check: the framework's own stops at the first zero byte.
bool isWellFormedUtf8(const juce::uint8* text, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const auto lead = text[i];
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xe  ? 3
                              : (lead >> 3) == 0x1e ? 4
                                                    : 0;
        if (length == 0 || lead == 0 || i + length > size)
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// The XML text of a saved state, or nothing when the blob is not one. Beyond
// the framework's header checks, the text is refused unless it is well-formed
// UTF-8 that ends with a closing tag and holds no processing instruction after
// the declaration: the framework's parser reads past the end of truncated
// text and never returns from some instructions inside an element, and a
// state comes from outside (a project file, a preset, a host).
std::optional<juce::String> stateText(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return std::nullopt;
    const auto* bytes = static_cast<const juce::uint8*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != stateMagic)
        return std::nullopt;
    const auto declared = (juce::int32) juce::ByteOrder::littleEndianInt(bytes + 4);
    if (declared <= 0)
        return std::nullopt;

    auto size = (size_t) std::min(sizeInBytes - headerSize, declared);
    const auto* text = bytes + headerSize;
    while (size > 0 && text[size - 1] == 0) // the terminating zero, if the length counted it
        --size;
    if (size == 0 || !isWellFormedUtf8(text, size))
        return std::nullopt;

    auto xml = juce::String::fromUTF8((const char*) text, (int) size);
    const auto firstInstructionEnd = xml.startsWith("<?") ? xml.indexOf("?>") : 0;
    if (firstInstructionEnd < 0 || xml.indexOf(firstInstructionEnd, "<?") >= 0 ||
        !xml.trimEnd().endsWithChar('>'))
        return std::nullopt;
    return xml;
}

// Attribute names must be names and appear once: the framework's parser lets
// through names it could not write back, and which copy of a repeated one
// counts differs between this restore and the next save.
bool hasBadAttributes(const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        if (!juce::XmlElement::isValidXmlName(element.getAttributeName(i)))
            return true;
        for (int k = i + 1; k < element.getNumAttributes(); ++k)
            if (element.getAttributeName(i) == element.getAttributeName(k))
                return true;
    }
    return false;
}

// A state holds PARAM elements whose values are numbers (NaN would reach the
// host and the audio), so that what is restored saves again as a state.
bool isSaneState(const juce::XmlElement& root)
{
    if (hasBadAttributes(root))
        return false;
    for (const auto* child : root.getChildIterator())
        if (!child->hasTagName("PARAM") || hasBadAttributes(*child) ||
            (child->hasAttribute("value") && !std::isfinite(child->getDoubleAttribute("value"))))
            return false;
    return true;
}
} // namespace

void writePluginState(juce::AudioProcessorValueTreeState& parameters,
                      juce::MemoryBlock& destination)
{
    const auto tree = parameters.copyState();
    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

bool readPluginState(juce::AudioProcessorValueTreeState& parameters, const void* data,
                     int sizeInBytes)
{
    const auto text = stateText(data, sizeInBytes);
    if (!text)
        return false;
    const auto xml = juce::parseXML(*text);
    // Exactly the tree's type: the framework's tag test ignores case, and a
    // preset's "PARAMETERS" root is not a state.
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString() ||
        !isSaneState(*xml))
        return false;
    parameters.replaceState(juce::ValueTree::fromXml(*xml));
    return true;
}

} // namespace tarnwick
