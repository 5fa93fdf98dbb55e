#include "send/common/PluginState.h"

#include "send/common/FiniteNumber.h"
#include "send/common/GuardedXml.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick
{
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"
constexpr int headerSize = 8;

// The XML of a saved state, or null when the blob is not one. Beyond the
// framework's header checks, the text goes through the guarded parse: a state
// comes from outside (a project file, a preset, a host), and the framework's
// parser recurses once per level, reads past the end of truncated text and
// never returns from some instructions inside an element.
std::unique_ptr<juce::XmlElement> stateXml(const void* data, int sizeInBytes,
                                           std::span<const std::string_view> keptAttributes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return nullptr;
    const auto* bytes = static_cast<const juce::uint8*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != stateMagic)
        return nullptr;
    const auto declared = (juce::int32) juce::ByteOrder::littleEndianInt(bytes + 4);
    if (declared <= 0)
        return nullptr;

    auto size = (size_t) std::min(sizeInBytes - headerSize, declared);
    const auto* text = bytes + headerSize;
    while (size > 0 && text[size - 1] == 0) // the terminating zero, if the length counted it
        --size;
    return parseGuardedXml(reinterpret_cast<const char*>(text), size, GuardedXmlSource::state,
                           keptAttributes);
}

// An attribute that, when present, must be a finite number: false when it is
// present and is not one. One walk of the element's attributes per lookup, so
// reading a fixed few of them stays linear in the element's size.
bool readNumber(const juce::XmlElement& element, juce::StringRef name,
                std::optional<double>& number)
{
    number.reset();
    if (!element.hasAttribute(name))
        return true;
    const auto& text = element.getStringAttribute(name);
    number = readFiniteNumber({text.toRawUTF8(), text.getNumBytesAsUTF8()});
    return number.has_value();
}

// What a restore keeps of a saved state: what this module writes itself, so
// that the tree, and every later save, holds nothing else. The tree is built
// afresh, a few properties per element, because the framework's property and
// attribute setters search the element's list each time and a state may carry
// tens of thousands of foreign attributes. The parameters come in the tree's
// own order, each with an id and a plain value: the state's value (the
// parameter's default where its PARAM has none), or the current value when
// the state leaves the parameter out, so that parameter stays as it is.
// Nothing when the state is not one of this tree.
std::optional<juce::ValueTree> keptState(const juce::XmlElement& xml,
                                         juce::AudioProcessorValueTreeState& parameters,
                                         std::initializer_list<juce::Identifier> rootNumbers)
{
    const juce::Identifier paramType("PARAM"), idName("id"), valueName("value");
    juce::ValueTree kept(parameters.state.getType());
    std::optional<double> number;
    for (const auto& name : rootNumbers)
    {
        if (!readNumber(xml, name.toString(), number))
            return std::nullopt;
        if (number)
            kept.setProperty(name, *number, nullptr);
    }

    struct OwnParameter
    {
        juce::String id;
        juce::RangedAudioParameter* parameter;
        std::optional<double> plain;
    };
    std::vector<OwnParameter> own;
    for (const auto& child : parameters.state)
    {
        const auto id = child.getProperty(idName).toString();
        if (auto* parameter = parameters.getParameter(id))
            own.push_back({id, parameter, std::nullopt});
    }

    for (const auto* child : xml.getChildIterator())
    {
        // Exactly the tag the tree writes, as with the root's.
        if (child->getTagName() != paramType.toString() || !readNumber(*child, valueName, number))
            return std::nullopt;
        const auto& id = child->getStringAttribute(idName);
        for (auto& p : own)
            if (p.id == id) // a repeated id: the last one counts, as in the framework
                p.plain = number.value_or(
                    (double) p.parameter->convertFrom0to1(p.parameter->getDefaultValue()));
    }

    for (auto& p : own)
    {
        const auto& range = p.parameter->getNormalisableRange();
        const double plain =
            p.plain.value_or((double) parameters.getRawParameterValue(p.id)->load());
        // Stored as the framework stores a parameter's value: a float, widened.
        const auto value =
            (double) (float) std::clamp(plain, (double) range.start, (double) range.end);
        juce::ValueTree child(paramType);
        child.setProperty(idName, p.id, nullptr);
        child.setProperty(valueName, value, nullptr);
        kept.appendChild(child, nullptr);
    }
    return kept;
}

// The tree skips a restored value that rounds to the parameter's current one,
// so a switch a host had left at 0.23 would go on showing the host 0.23 after
// a restore to "off". Each parameter takes the exact normalised form of its
// restored value; listeners hear nothing, as its plain value is unchanged.
void showRestoredValues(juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        const auto* plain =
            ranged != nullptr ? parameters.getRawParameterValue(ranged->paramID) : nullptr;
        if (plain == nullptr)
            continue;
        const float normalised = ranged->convertTo0to1(plain->load());
        if (!juce::exactlyEqual(ranged->getValue(), normalised))
            ranged->setValueNotifyingHost(normalised);
    }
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
                     int sizeInBytes, std::initializer_list<juce::Identifier> rootNumbers)
{
    // Only the attributes a restore reads reach the parser (see keptState).
    std::vector<std::string> names{"id", "value"};
    for (const auto& name : rootNumbers)
        names.push_back(name.toString().toStdString());
    const std::vector<std::string_view> keptAttributes(names.begin(), names.end());
    const auto xml = stateXml(data, sizeInBytes, keptAttributes);
    // Exactly the tree's type: the framework's tag test ignores case, and a
    // preset's "PARAMETERS" root is not a state.
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString())
        return false;
    auto kept = keptState(*xml, parameters, rootNumbers);
    if (!kept)
        return false;
    parameters.replaceState(*kept);
    showRestoredValues(parameters);
    return true;
}

} // namespace tarnwick
