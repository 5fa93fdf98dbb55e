// What a restored state leaves in every built module, restored through the
// host: only what the module writes itself, and numbers read in full.
#include "DamagedStates.h"
#include "EditionSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::test
{
namespace
{
struct Module
{
    juce::File bundle;
    const char* choice; // a four-item choice, 0 to 3 in plain units
    const char* level;  // a level in dB
    bool isSend;
};

std::vector<Module> modules()
{
    return {{bundles::sendVorn(), "bus", "gate", true},
            {bundles::receiverVorn(), "receiver", "threshold", false},
            {bundles::sendBase(), "bus", "gate", true},
            {bundles::receiverBase(), "receiver", "threshold", false}};
}

const std::string lookaheadAt = "lookaheadMs=\"";

std::string valueAt(const char* id)
{
    return "id=\"" + std::string(id) + "\" value=\"";
}

// The XML text the module's getStateInformation wrote.
std::string savedText(const HostedPlugin& plugin)
{
    const auto blob = pluginStateBytes(plugin);
    if (blob.getSize() < 9)
        return {};
    return {static_cast<const char*>(blob.getData()) + 8, blob.getSize() - 9};
}

// `text` with the quoted value that follows `anchor` replaced.
std::string withValue(std::string text, const std::string& anchor, const std::string& value)
{
    const auto at = text.find(anchor);
    if (at == std::string::npos)
        return {};
    const auto from = at + anchor.size();
    return text.replace(from, text.find('"', from) - from, value);
}

std::string without(std::string text, const std::string& part)
{
    const auto at = text.find(part);
    return at == std::string::npos ? std::string{} : text.erase(at, part.size());
}

std::optional<double> numberAfter(const std::string& text, const std::string& anchor)
{
    const auto at = text.find(anchor);
    if (at == std::string::npos)
        return std::nullopt;
    return std::stod(text.substr(at + anchor.size()));
}

// The same state with attributes and elements no module writes: on the root,
// before and after each PARAM's own, a PARAM of an unknown id, one with an
// element inside, and the PARAMs in reverse order.
std::string withForeignContent(const std::string& text, const std::string& rootAttributes)
{
    const auto first = text.find("<PARAM ");
    const auto end = text.rfind("</Parameters>");
    std::vector<std::string> params;
    for (auto at = first; at < end;)
    {
        const auto next = std::min(text.find("<PARAM ", at + 1), end);
        params.push_back(text.substr(at, next - at));
        at = next;
    }
    std::reverse(params.begin(), params.end());

    std::string body = "<PARAM id=\"unknown\" value=\"3\" other=\"x\"/>";
    for (auto param : params)
    {
        param.insert(param.rfind("/>"), " after=\"&amp;1\"");
        body += param.insert(7, "before=\"1e999\" ");
    }
    body += "<PARAM id=\"nested\" value=\"1\"><PARAM id=\"gate\" value=\"-1\"/></PARAM>";

    auto root = text.substr(0, first);
    root.insert(root.find("<Parameters") + 11, rootAttributes);
    return root + body + text.substr(end);
}
} // namespace

// Numbers that an integer parser would wrap, cut short or read as 0: the
// Sends' lookahead is rounded to whole milliseconds and kept to 0..1000, a
// parameter value is taken in full and kept to the parameter's range; text
// that is not a finite number refuses the whole state.
TEST(StateRestore, LookaheadAndParameterValuesAreReadInFullOrRefuseTheState)
{
    enum class Field
    {
        lookahead,
        choice,
    };
    struct Case
    {
        Field field;
        const char* text;               // null: the attribute left out
        std::optional<double> restored; // none: the state is refused
    };
    const Case cases[] = {
        {Field::lookahead, "-2147483649", 0.0},
        {Field::lookahead, "2147483648", 1000.0},
        {Field::lookahead, "1e3", 1000.0},
        {Field::lookahead, "500.7", 501.0},
        {Field::lookahead, "250.5", 251.0},
        {Field::lookahead, "+99.4", 99.0},
        {Field::lookahead, ".5e2", 50.0},
        {Field::lookahead, "1e308", 1000.0},
        {Field::lookahead, "1e-400", 0.0},
        {Field::lookahead, nullptr, 0.0},
        {Field::lookahead, "", std::nullopt},
        {Field::lookahead, "abc", std::nullopt},
        {Field::lookahead, "0x10", std::nullopt},
        {Field::lookahead, "1e999", std::nullopt},
        {Field::lookahead, "nan", std::nullopt},
        {Field::lookahead, "inf", std::nullopt},
        {Field::lookahead, "12abc", std::nullopt},
        {Field::lookahead, "1e", std::nullopt},
        {Field::lookahead, " 500", std::nullopt},
        {Field::lookahead, "500 ", std::nullopt},
        {Field::choice, "-2147483649", 0.0},
        {Field::choice, "2147483648", 3.0},
        {Field::choice, "1e3", 3.0},
        {Field::choice, "2.4", 2.0},
        {Field::choice, "1e-400", 0.0},
        {Field::choice, "", std::nullopt},
        {Field::choice, "abc", std::nullopt},
        {Field::choice, "0x10", std::nullopt},
        {Field::choice, "1e999", std::nullopt},
        {Field::choice, "-nan", std::nullopt},
        {Field::choice, "12abc", std::nullopt},
    };

    for (const auto& module : modules())
    {
        SCOPED_TRACE(module.bundle.getFileName().toStdString());
        auto plugin = load(module.bundle);
        // Where every case starts: lookahead 200 ms, choice 1, level -30 dB.
        auto start = withValue(savedText(*plugin), valueAt(module.choice), "1");
        start = withValue(start, valueAt(module.level), "-30");
        if (module.isSend)
            start = withValue(start, lookaheadAt, "200");
        ASSERT_FALSE(start.empty());
        plugin->setComponentState(tagged(start));
        const auto startSaved = savedText(*plugin);
        const auto startValues = plugin->getParameterValues();
        ASSERT_EQ(numberAfter(startSaved, valueAt(module.level)), -30.0);
        if (module.isSend)
        {
            ASSERT_EQ(numberAfter(startSaved, lookaheadAt), 200.0);
        }

        for (const auto& c : cases)
        {
            if (c.field == Field::lookahead && !module.isSend)
                continue;
            const auto anchor = c.field == Field::lookahead ? lookaheadAt : valueAt(module.choice);
            SCOPED_TRACE(anchor + (c.text != nullptr ? c.text : "(left out)"));
            plugin->setComponentState(tagged(start));
            plugin->setComponentState(tagged(c.text != nullptr
                                                 ? withValue(start, anchor, c.text)
                                                 : without(start, " lookaheadMs=\"200\"")));

            const auto saved = savedText(*plugin);
            if (!c.restored)
            {
                EXPECT_EQ(saved, startSaved);
                EXPECT_EQ(plugin->getParameterValues(), startValues);
                continue;
            }
            EXPECT_EQ(numberAfter(saved, anchor), c.restored);
            EXPECT_EQ(numberAfter(saved, valueAt(module.level)), -30.0);
        }
    }
}

// A state with foreign attributes and PARAMs saves again exactly as the module
// saves the same values itself: nothing foreign lives on in its tree, where
// every later save would carry it.
TEST(StateRestore, KeepsOnlyWhatTheModuleWrites)
{
    for (const auto& module : modules())
    {
        SCOPED_TRACE(module.bundle.getFileName().toStdString());
        auto donor = load(module.bundle);
        setChoice(*donor, module.choice, 2);
        donor->setParameterPlain(module.level, "-30");
        auto own = savedText(*donor);
        if (module.isSend)
            own = withValue(own, lookaheadAt, "200");
        // A Receiver writes no lookahead; a Send has its own already.
        const auto foreign =
            withForeignContent(own, module.isSend ? " foreign=\"1\" LookaheadMs=\"900\""
                                                  : " foreign=\"1\" lookaheadMs=\"900\"");
        ASSERT_NE(foreign.find("foreign="), std::string::npos);

        auto restored = load(module.bundle);
        restored->setComponentState(tagged(foreign));
        EXPECT_EQ(savedText(*restored), own);
        EXPECT_EQ(restored->getParameterValues(), donor->getParameterValues());
    }
}

} // namespace tarnwick::test
