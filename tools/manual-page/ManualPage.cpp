/*
 * Builds a standalone HTML manual page for a processor. Each parameter the processor reports
 * becomes one table row holding its name, its range with unit, and its default as display text,
 * and the caller's title and introduction surround the table. The helpers in the anonymous
 * namespace only format the text of those rows. Every string taken from a parameter, and the
 * title, is escaped; the introduction goes in unchanged as HTML.
 */
#include "ManualPage.h"

namespace tarnwick::manual
{
namespace
{
juce::String escaped(const juce::String& s)
{
    // The ampersand is replaced first, so the entities added for < and > are not escaped a second
    // time.
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
}

juce::String rangeOf(juce::AudioProcessorParameter& p)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(&p))
        return choice->choices.joinIntoString(", ");
    if (dynamic_cast<juce::AudioParameterBool*>(&p) != nullptr)
        return "off, on";
    // Any other parameter is described by the text it gives for normalised 0 and for normalised 1,
    // each capped at 32 characters.
    return p.getText(0.0f, 32) + " to " + p.getText(1.0f, 32);
}

juce::String unitOf(juce::AudioProcessorParameter& p)
{
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(&p))
        return ranged->getLabel();
    return {};
}
} // namespace

juce::String makeManualPage(juce::AudioProcessor& processor, const PageText& text)
{
    juce::String rows;
    for (auto* p : processor.getParameters())
    {
        const auto unit = unitOf(*p);
        rows << "<tr><td>" << escaped(p->getName(64)) << "</td><td>" << escaped(rangeOf(*p))
             << (unit.isNotEmpty() ? " " + escaped(unit) : juce::String()) << "</td><td>"
             << escaped(p->getText(p->getDefaultValue(), 32)) << "</td></tr>\n";
    }

    juce::String page;
    page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
         << escaped(text.title) << "</title>\n"
         << "<style>body{font-family:sans-serif;max-width:46em;margin:2em auto;"
            "background:#1a1a1a;color:#ddd}table{border-collapse:collapse}"
            "td,th{border:1px solid #555;padding:.3em .6em;text-align:left}</style>\n"
         << "</head>\n<body>\n<h1>" << escaped(text.title) << "</h1>\n"
         << text.introduction << "\n<h2>Controls</h2>\n"
         << "<table>\n<tr><th>Control</th><th>Range</th><th>Default</th></tr>\n"
         << rows << "</table>\n</body>\n</html>\n";
    return page;
}

} // namespace tarnwick::manual
