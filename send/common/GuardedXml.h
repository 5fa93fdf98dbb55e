#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace tarnwick
{

/** Limits on XML the plug-ins read from outside. A saved state nests two
    levels and is a few KB; a preset is one element. */
struct GuardedXmlLimits
{
    static constexpr std::size_t maxBytes = 1024 * 1024;
    static constexpr int maxDepth = 16;
};

/** Where the text comes from. A file may begin with a UTF-8 byte-order mark
    and whitespace before the declaration, as text editors save it and as the
    framework's own file reader accepts; a saved state is the framework's own
    text and never has them, so it is read without. */
enum class GuardedXmlSource
{
    state,
    file
};

/**
    Parses XML text that comes from outside (a saved state, a preset file),
    or returns null. The framework's parser recurses once per nesting level
    and is lenient with malformed text, so the text is first checked in one
    pass without recursion, whatever stack the caller runs on, and refused
    when it is longer than maxBytes, nested deeper than maxDepth, not
    well-formed UTF-8, incomplete, or uses anything a state never holds and
    the parser mishandles: a processing instruction after the declaration, a
    document type, a CDATA section, an entity other than the predefined and
    numeric ones, a repeated or malformed attribute or tag name, a second root.

    keptAttributes, when not empty, names the only attributes the caller
    reads: the others are left out of the text before the parser sees it. The
    parser makes a process-wide identifier of every attribute name it meets,
    at a cost that grows with the square of the number of new names, and a
    state may carry tens of thousands of them.
*/
std::unique_ptr<juce::XmlElement>
parseGuardedXml(const char* utf8, std::size_t size,
                GuardedXmlSource source = GuardedXmlSource::state,
                std::span<const std::string_view> keptAttributes = {});

} // namespace tarnwick
