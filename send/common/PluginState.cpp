#include "send/common/PluginState.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace tarnwick
{
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"
constexpr int headerSize = 8;

// Full-length UTF-8 check: the framework's own stops at the first zero byte.
// Overlong forms, surrogates and code points past U+10FFFF are refused.
bool isWellFormedUtf8(const juce::uint8* text, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const auto lead = text[i];
        const size_t length = lead < 0x80                   ? 1
                              : lead >= 0xc2 && lead < 0xe0 ? 2
                              : (lead >> 4) == 0xe          ? 3
                              : lead >= 0xf0 && lead < 0xf5 ? 4
                                                            : 0;
        if (length == 0 || lead == 0 || i + length > size)
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
        const auto second = length > 1 ? text[i + 1] : 0;
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) ||
            (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second >= 0x90))
            return false;
        i += length;
    }
    return true;
}

// Deepest element nesting of the text, scanned without recursion; stops
// counting (and returns more than the limit) as soon as the limit is passed.
int nestingDepth(const char* text, size_t size)
{
    const std::string_view xml(text, size);
    auto skipPast = [&](size_t from, std::string_view end)
    {
        const auto at = xml.find(end, from);
        return at == std::string_view::npos ? size : at + end.size();
    };
    int depth = 0;
    for (size_t i = xml.find('<'); i < size; i = xml.find('<', i))
    {
        const auto rest = xml.substr(i);
        if (rest.starts_with("<!--"))
            i = skipPast(i + 4, "-->");
        else if (rest.starts_with("<![CDATA["))
            i = skipPast(i + 9, "]]>");
        else if (rest.starts_with("<?"))
            i = skipPast(i + 2, "?>");
        else if (rest.starts_with("</"))
        {
            --depth;
            i = skipPast(i + 2, ">");
        }
        else if (rest.starts_with("<!"))
            i = skipPast(i + 2, ">");
        else
        {
            // An opening tag: its end is the first '>' outside quoted values.
            char quote = 0;
            size_t k = i + 1;
            for (; k < size && (quote != 0 || xml[k] != '>'); ++k)
                if (quote == 0 && (xml[k] == '"' || xml[k] == '\''))
                    quote = xml[k];
                else if (xml[k] == quote)
                    quote = 0;
            if (k >= size || xml[k - 1] != '/')
                if (++depth > maxGuardedXmlDepth)
                    return depth;
            i = k + 1;
        }
    }
    return depth;
}

// The XML text of a saved state, or nothing when the blob is not one.
std::optional<std::pair<const char*, size_t>> stateText(const void* data, int sizeInBytes)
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
    const auto* text = reinterpret_cast<const char*>(bytes + headerSize);
    while (size > 0 && text[size - 1] == 0) // the terminating zero, if the length counted it
        --size;
    return std::make_pair(text, size);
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

// Beyond the checks of the limits above, the text is refused unless it ends
// with a closing tag and holds no processing instruction after the
// declaration: the framework's parser reads past the end of truncated text
// and never returns from some instructions inside an element.
std::unique_ptr<juce::XmlElement> parseGuardedXml(const char* utf8, size_t size)
{
    if (utf8 == nullptr || size == 0 || size > maxGuardedXmlBytes ||
        !isWellFormedUtf8(reinterpret_cast<const juce::uint8*>(utf8), size) ||
        nestingDepth(utf8, size) > maxGuardedXmlDepth)
        return nullptr;

    const auto xml = juce::String::fromUTF8(utf8, (int) size);
    const auto firstInstructionEnd = xml.startsWith("<?") ? xml.indexOf("?>") : 0;
    if (firstInstructionEnd < 0 || xml.indexOf(firstInstructionEnd, "<?") >= 0 ||
        !xml.trimEnd().endsWithChar('>'))
        return nullptr;
    return juce::parseXML(xml);
}

bool readPluginState(juce::AudioProcessorValueTreeState& parameters, const void* data,
                     int sizeInBytes)
{
    const auto text = stateText(data, sizeInBytes);
    if (!text)
        return false;
    const auto xml = parseGuardedXml(text->first, text->second);
    // Exactly the tree's type: the framework's tag test ignores case, and a
    // preset's "PARAMETERS" root is not a state.
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString() ||
        !isSaneState(*xml))
        return false;
    parameters.replaceState(juce::ValueTree::fromXml(*xml));
    return true;
}

} // namespace tarnwick
