#include "send/common/GuardedXml.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tarnwick
{
namespace
{
// Full-length UTF-8 check: the framework's own stops at the first zero byte.
// Overlong forms, surrogates and code points past U+10FFFF are refused.
bool isWellFormedUtf8(const juce::uint8* text, std::size_t size)
{
    for (std::size_t i = 0; i < size;)
    {
        const auto lead = text[i];
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xc2 && lead < 0xe0 ? 2
                                   : (lead >> 4) == 0xe          ? 3
                                   : lead >= 0xf0 && lead < 0xf5 ? 4
                                                                 : 0;
        if (length == 0 || lead == 0 || i + length > size)
            return false;
        for (std::size_t k = 1; k < length; ++k)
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

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (juce::CharacterFunctions::toLowerCase((juce::juce_wchar) a[k]) !=
            (juce::juce_wchar) b[k])
            return false;
    return true;
}

bool isDigit(char c, bool hex)
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

/**
    The structure of the text as the framework's parser sees it, in one pass.
    Names are ASCII, so the parser ends each name where this scan does; every
    construct the parser could read differently is refused rather than
    guessed at, so the depth counted here bounds the parser's recursion.
*/
class XmlShapeScan
{
public:
    XmlShapeScan(std::string_view textIn, bool spaceBeforeDeclarationIn,
                 std::span<const std::string_view> keptIn)
        : text(textIn), spaceBeforeDeclaration(spaceBeforeDeclarationIn), kept(keptIn)
    {
    }

    /** Once the text is acceptable: where the attributes outside the kept
        names stand, from the first character of the name to the closing quote. */
    const std::vector<std::pair<std::size_t, std::size_t>>& getDroppedSpans() const
    {
        return dropped;
    }

    bool isAcceptable()
    {
        // The parser skips whitespace before the declaration as well as after it.
        if (spaceBeforeDeclaration)
            skipSpaces();
        if (startsWith("<?") && !skipPast("?>", 2)) // the declaration, only as the first thing
            return false;

        bool rootSeen = false;
        int depth = 0;
        while (i < text.size())
        {
            const char c = text[i];
            if (c != '<')
            {
                if (depth == 0)
                {
                    if (!isSpace(c)) // only whitespace and comments around the root
                        return false;
                    ++i;
                }
                else if (c == '&')
                {
                    if (!skipEntity())
                        return false;
                }
                else
                    ++i;
                continue;
            }
            if (startsWith("<!--"))
            {
                if (!skipPast("-->", 4))
                    return false;
                continue;
            }
            if (startsWith("</"))
            {
                // The parser ends an element at the next '>', whatever the name.
                if (depth == 0 || !skipPast(">", 2))
                    return false;
                --depth;
                continue;
            }
            if ((rootSeen && depth == 0) || ++depth > GuardedXmlLimits::maxDepth)
                return false;
            rootSeen = true;
            ++i;
            bool selfClosing = false;
            if (!skipName() || !readAttributes(selfClosing))
                return false;
            if (selfClosing)
                --depth;
        }
        return rootSeen && depth == 0;
    }

private:
    bool startsWith(std::string_view prefix) const
    {
        return text.substr(i, prefix.size()) == prefix;
    }

    char at(std::size_t k) const { return k < text.size() ? text[k] : '\0'; }

    bool skipPast(std::string_view end, std::size_t from)
    {
        const auto found = text.find(end, i + from);
        if (found == std::string_view::npos)
            return false;
        i = found + end.size();
        return true;
    }

    void skipSpaces()
    {
        while (isSpace(at(i)))
            ++i;
    }

    bool skipName()
    {
        if (!isNameStart(at(i)))
            return false;
        while (isNameChar(at(i)))
            ++i;
        return true;
    }

    // The predefined entities and numeric references, read exactly as far as
    // the parser reads them; anything else makes it skip to the next ';'.
    bool skipEntity()
    {
        const auto rest = text.substr(i + 1);
        for (const std::string_view name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            if (equalsIgnoringCase(rest.substr(0, name.size()), name))
            {
                i += 1 + name.size();
                return true;
            }
        }
        if (rest.empty() || rest[0] != '#')
            return false;
        const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
        std::size_t k = hex ? 2 : 1;
        const std::size_t first = k;
        while (k < rest.size() && isDigit(rest[k], hex))
            ++k;
        const auto digits = k - first;
        if (digits == 0 || digits > (hex ? 8u : 12u) || k >= rest.size() || rest[k] != ';')
            return false;
        i += 1 + k + 1;
        return true;
    }

    bool readAttributes(bool& selfClosing)
    {
        names.clear();
        for (;;)
        {
            skipSpaces();
            if (startsWith("/>"))
            {
                i += 2;
                selfClosing = true;
                return true;
            }
            if (at(i) == '>')
            {
                ++i;
                return true;
            }
            const auto nameStart = i;
            if (!skipName())
                return false;
            const auto name = text.substr(nameStart, i - nameStart);
            if (!names.insert(name).second)
                return false;
            skipSpaces();
            if (at(i) != '=')
                return false;
            ++i;
            skipSpaces();
            const char quote = at(i);
            if (quote != '"' && quote != '\'')
                return false;
            for (++i; at(i) != quote;)
            {
                if (i >= text.size() || at(i) == '<')
                    return false;
                if (at(i) == '&')
                {
                    if (!skipEntity())
                        return false;
                }
                else
                    ++i;
            }
            ++i;
            if (!kept.empty() && std::find(kept.begin(), kept.end(), name) == kept.end())
                dropped.emplace_back(nameStart, i);
        }
    }

    std::string_view text;
    bool spaceBeforeDeclaration = false;
    std::size_t i = 0;
    std::unordered_set<std::string_view> names; // of the element being read
    std::span<const std::string_view> kept;
    std::vector<std::pair<std::size_t, std::size_t>> dropped;
};

// The text without the given spans, which are in order and do not overlap.
std::string withoutSpans(std::string_view text,
                         const std::vector<std::pair<std::size_t, std::size_t>>& spans)
{
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (const auto& [start, end] : spans)
    {
        result.append(text.substr(from, start - from));
        from = end;
    }
    result.append(text.substr(from));
    return result;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseGuardedXml(const char* utf8, std::size_t size,
                                                  GuardedXmlSource source,
                                                  std::span<const std::string_view> keptAttributes)
{
    if (utf8 == nullptr || size == 0 || size > GuardedXmlLimits::maxBytes)
        return nullptr;
    const bool file = source == GuardedXmlSource::file;
    // Dropped before both the scan and the parser, as the framework's file reader drops it.
    if (constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";
        file && std::string_view(utf8, size).substr(0, 3) == byteOrderMark)
    {
        utf8 += byteOrderMark.size();
        size -= byteOrderMark.size();
    }
    if (size == 0 || !isWellFormedUtf8(reinterpret_cast<const juce::uint8*>(utf8), size))
        return nullptr;
    XmlShapeScan scan({utf8, size}, file, keptAttributes);
    if (!scan.isAcceptable())
        return nullptr;
    if (scan.getDroppedSpans().empty())
        return juce::parseXML(juce::String::fromUTF8(utf8, (int) size));
    const auto text = withoutSpans({utf8, size}, scan.getDroppedSpans());
    return juce::parseXML(juce::String::fromUTF8(text.data(), (int) text.size()));
}

} // namespace tarnwick
