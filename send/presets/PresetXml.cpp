/*
 * Reads and writes presets as XML. Each listed parameter's normalised value becomes a property of
 * one ValueTree, which is written as text and read back through the guarded parser. An empty File
 * means "no folder" throughout, so every helper returns an empty result or false for it instead of
 * touching a path from the root.
 */
#include "send/presets/PresetXml.h"

#include "send/common/GuardedXml.h"

#include <cmath>

namespace tarnwick
{

juce::File PresetXml::documentsFolder()
{
    return usableDocumentsFolder(
        juce::File::getSpecialLocation(juce::File::userHomeDirectory),
        juce::File::getSpecialLocation(juce::File::userDocumentsDirectory));
}

juce::File PresetXml::usableDocumentsFolder(const juce::File& home, const juce::File& documents)
{
    // A folder is usable only when it is set, is not a root and is absolute. Both home and
    // documents must pass, or presets are unavailable.
    const auto usable = [](const juce::File& f)
    { return f != juce::File() && !f.isRoot() && juce::File::isAbsolutePath(f.getFullPathName()); };
    return usable(home) && usable(documents) ? documents : juce::File();
}

juce::File PresetXml::folder(const juce::File& documents, const juce::String& relativeFolder)
{
    // An empty File's child would be a path from the root.
    return documents == juce::File() ? juce::File() : documents.getChildFile(relativeFolder);
}

juce::String PresetXml::presetName(const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

juce::File PresetXml::fileFor(const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || name.isEmpty())
        return {};
    return folder.getChildFile(name + extension);
}

juce::Array<juce::File> PresetXml::list(const juce::File& folder)
{
    if (folder == juce::File())
        return {};
    // Non-recursive search for files matching the preset wildcard.
    return folder.findChildFiles(juce::File::findFiles, false, wildcard);
}

juce::String PresetXml::createText(juce::AudioProcessorValueTreeState& parameters,
                                   const juce::StringArray& ids)
{
    juce::ValueTree tree(tag);
    // getValue gives the normalised 0 to 1 value, so files do not depend on parameter ranges;
    // unknown IDs are skipped.
    for (const auto& id : ids)
        if (auto* parameter = parameters.getParameter(id))
            tree.setProperty(id, (double) parameter->getValue(), nullptr);
    const auto xml = tree.createXml();
    return xml != nullptr ? xml->toString() : juce::String();
}

bool PresetXml::write(const juce::File& file, juce::AudioProcessorValueTreeState& parameters,
                      const juce::StringArray& ids)
{
    if (file == juce::File())
        return false;
    // Written as plain text with no byte-order mark and with CRLF line endings.
    return file.replaceWithText(createText(parameters, ids), false, false, "\r\n");
}

bool PresetXml::load(const juce::File& file, juce::AudioProcessorValueTreeState& parameters,
                     const juce::StringArray& ids)
{
    // Refused before reading: the text is held whole.
    if (file == juce::File() || !file.existsAsFile() ||
        file.getSize() > (juce::int64) GuardedXmlLimits::maxBytes)
        return false;
    juce::MemoryBlock text;
    return file.loadFileAsData(text) && apply(text, parameters, ids);
}

bool PresetXml::apply(const juce::MemoryBlock& text, juce::AudioProcessorValueTreeState& parameters,
                      const juce::StringArray& ids)
{
    // Malformed text returns false before any parameter changes.
    const auto xml = parseGuardedXml(static_cast<const char*>(text.getData()), text.getSize(),
                                     GuardedXmlSource::file);
    if (xml == nullptr)
        return false;
    const auto tree = juce::ValueTree::fromXml(*xml);
    for (const auto& id : ids)
    {
        auto* parameter = parameters.getParameter(id);
        // A missing parameter or property leaves that parameter as it is.
        if (parameter == nullptr || !tree.hasProperty(id))
            continue;
        const auto value = (double) tree.getProperty(id);
        // Non-finite values are ignored and the rest are clamped: a stored 1.7 loads as 1.0 and
        // −0.2 as 0.0.
        if (std::isfinite(value))
            parameter->setValueNotifyingHost((float) juce::jlimit(0.0, 1.0, value));
    }
    // True once the XML parses, even when none of the IDs matched.
    return true;
}

void PresetXml::resetToDefaults(juce::AudioProcessorValueTreeState& parameters,
                                const juce::StringArray& ids)
{
    // getDefaultValue is normalised too, the scale setValueNotifyingHost takes.
    for (const auto& id : ids)
        if (auto* parameter = parameters.getParameter(id))
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
}

} // namespace tarnwick
