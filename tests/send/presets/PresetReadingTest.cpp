// Reading preset files someone else wrote: the reading rules, and files that
// must change nothing, for every kind.
#include "PresetTestSupport.h"

#include "send/common/GuardedXml.h"
#include "send/presets/PresetXml.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{
namespace
{
// One preset kind under test, with a name for the failure trace.
struct Kind
{
    const char* name;
    // A reference and not a copy: the support code picks a parameter layout by comparing kind
    // addresses, so a copy would fall through to the base receiver layout.
    const PresetKind& kind;
};

const Kind kinds[] = {
    {"send VORN", sendVornPresetKind()},
    {"receiver VORN", receiverVornPresetKind()},
    {"receiver base", receiverBasePresetKind()},
};

// The root element is level 1 and holds depth - 1 nested <a> elements; nested(3) gives the root
// around <a><a></a></a>, three levels in all.
std::string nested(int depth)
{
    std::string text = "<PARAMETERS attack=\"0.5\" compThreshold=\"0.5\">";
    for (int i = 1; i < depth; ++i)
        text += "<a>";
    for (int i = 1; i < depth; ++i)
        text += "</a>";
    return text + "</PARAMETERS>";
}

// A well-formed preset whose every listed value differs from what the
// scrambled test processors hold, padded to the given size.
std::string validPreset(const PresetKind& kind, size_t paddedTo = 0)
{
    // Every listed ID gets the same value, 0.0123, and the root holds no children.
    std::string text = "<PARAMETERS";
    for (const auto& id : kind.presetParameterIds)
        text += " " + id.toStdString() + "=\"0.0123\"";
    text += ">";
    // 13 is the length of "</PARAMETERS>", so a shorter text comes out at exactly paddedTo bytes:
    // 40 bytes so far with paddedTo 100 gives 47 spaces, and 40 + 47 + 13 = 100.
    if (text.size() + 13 < paddedTo)
        text += std::string(paddedTo - text.size() - 13, ' ');
    return text + "</PARAMETERS>";
}

// Each test gets its own HOME, so the preset folders it writes are made and removed with it.
class PresetReadingTest : public ::testing::Test
{
protected:
    TemporaryHome home;
};

TEST_F(PresetReadingTest, DamagedHugeAndDeeplyNestedFilesChangeNothing)
{
    for (const auto& k : kinds)
    {
        // Each of these must leave every value untouched; the size and nesting cases sit one step
        // past GuardedXmlLimits, and their accepted neighbours are in `limits`.
        const std::vector<std::pair<const char*, std::string>> damaged{
            {"empty", ""},
            {"not XML", "attack=0.5 compThreshold=0.5"},
            {"cut short", validPreset(k.kind).substr(0, 40)},
            {"unclosed", "<PARAMETERS attack=\"0.5\" compThreshold=\"0.5\">"},
            {"invalid UTF-8", "<PARAMETERS attack=\"0.5\" x=\"\xc3\x28\"/>"},
            {"overlong UTF-8", "<PARAMETERS attack=\"0.5\" x=\"\xc0\xaf\"/>"},
            {"zero byte inside", std::string("<PARAMETERS attack=\"0.5\"\0/>", 28)},
            {"random bytes", std::string("\x89PNG\r\n\x1a\n\x00\xff\xfe", 11)},
            {"instruction inside", "<PARAMETERS attack=\"0.5\"><?x y?></PARAMETERS>"},
            {"larger than 1 MB", validPreset(k.kind, GuardedXmlLimits::maxBytes + 1)},
            {"nested 17 deep", nested(17)},
            {"nested 100000 deep", nested(100000)},
        };
        // The largest size and depth still accepted: these must change values, which shows that
        // the rejections above come from the limits and not from the content.
        const std::vector<std::pair<const char*, std::string>> limits{
            {"exactly 1 MB", validPreset(k.kind, GuardedXmlLimits::maxBytes)},
            {"nested 16 deep", nested(16)}};
        // `changes` is the expected answer to whether any value moved: false for every damaged
        // file and true for each limit case.
        for (const auto& [files, changes] : {std::pair(&damaged, false), std::pair(&limits, true)})
            for (const auto& [what, bytes] : *files)
            {
                SCOPED_TRACE(std::string(k.name) + ": " + what);
                // The same name is overwritten each round, so the kind's folder holds a single
                // preset, the one under test.
                writePreset(home.presetFolder(k.kind), "File", bytes);
                PresetTestProcessor processor(k.kind);
                // The processor is built and scrambled after the file is written, with the same
                // seed each round, so `before` is a known state to compare against.
                processor.scramble(7);
                const auto before = processor.values();
                EXPECT_EQ(valuesAfterChoosing(processor, k.kind, "File") != before, changes);
            }
    }
}

// A preset saved again by a text editor: a byte-order mark, blank lines before the
// declaration, or both, as the framework's own file reader allows them.
TEST_F(PresetReadingTest, AByteOrderMarkOrBlankLinesBeforeTheDeclarationStillLoad)
{
    for (const auto& k : kinds)
    {
        // The writer's scrambled values are saved as text, and that text is what each lead-in is
        // put in front of.
        PresetTestProcessor writer(k.kind);
        writer.scramble(9);
        const auto saved = PresetXml::createText(writer.parameters, k.kind.presetParameterIds);
        for (const std::string leadIn : {"\xef\xbb\xbf", "\r\n\r\n", "\xef\xbb\xbf\n \n"})
        {
            SCOPED_TRACE(std::string(k.name) + ": " + ::testing::PrintToString(leadIn));
            writePreset(home.presetFolder(k.kind), "Edited", leadIn + saved.toStdString());
            PresetTestProcessor reader(k.kind);
            // A different seed than the writer's, so every preset ID has to move to match the
            // writer.
            reader.scramble(10);
            auto expected = reader.values();
            // Only the kind's preset IDs should take the writer's values; every other parameter
            // keeps the reader's scrambled value.
            for (const auto& id : k.kind.presetParameterIds)
                expected[id] = writer.values().at(id);
            EXPECT_EQ(valuesAfterChoosing(reader, k.kind, "Edited"), expected);
        }
    }
}

// Any root tag and attribute order; unknown attributes ignored; a listed ID
// without an attribute keeps its value; numbers clamped to 0..1; non-finite
// ones skipped while the others apply; text reads by the framework's rule.
TEST_F(PresetReadingTest, ReadingRules)
{
    const auto& kind = sendVornPresetKind();
    struct Case
    {
        const char* what;
        std::string text;
        std::map<juce::String, float> changes;
    };
    // In the first case, bus and gate carry values but are left out of `changes`, so the expected
    // state keeps their scrambled values; in the last, the child PARAM element does not count as a
    // value for peakQ.
    const std::vector<Case> cases{
        {"foreign root tag, some attributes, an unknown one",
         "<?xml version=\"1.0\"?>\n<Whatever peakQ=\"0.75\" bus=\"1\" gate=\"1\" "
         "compThreshold=\"0.25\" unknown=\"0.5\"/>",
         {{"peakQ", 0.75f}, {"compThreshold", 0.25f}}},
        {"clamped",
         "<PARAMETERS peakGain=\"7\" lowShelfGain=\"-3\"/>",
         {{"peakGain", 1.0f}, {"lowShelfGain", 0.0f}}},
        {"non-finite skipped, the others apply",
         "<PARAMETERS compMakeup=\"nan\" peakFreq=\"inf\" highShelfGain=\"-inf\" "
         "highShelfFreq=\"1e999\" peakGain=\"0.5\"/>",
         {{"peakGain", 0.5f}}},
        {"text by the framework's rule",
         "<PARAMETERS peakGain=\"0.25dB\" lowShelfGain=\"x\"/>",
         {{"peakGain", 0.25f}, {"lowShelfGain", 0.0f}}},
        {"with children",
         "<PARAMETERS peakGain=\"0.5\"><PARAM id=\"peakQ\" value=\"1\"/></PARAMETERS>",
         {{"peakGain", 0.5f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writePreset(home.presetFolder(kind), "Foreign", c.text);
        PresetTestProcessor processor(kind);
        processor.scramble(8);
        // A second processor with the same seed starts from identical values and gets only the
        // listed edits, so the expectation is the scrambled state plus `changes`.
        PresetTestProcessor reference(kind);
        reference.scramble(8);
        for (const auto& [id, value] : c.changes)
            reference.set(id, value);
        const auto expected = reference.values();
        EXPECT_EQ(valuesAfterChoosing(processor, kind, "Foreign"), expected);
    }
}

TEST(PresetDocumentsFolder, NoHomeOrARootHomeMeansNoPresets)
{
    const juce::File home("/home/someone"), documents("/home/someone/Documents");
    EXPECT_EQ(PresetXml::usableDocumentsFolder(home, documents), documents);
    // An empty home, or a home at the filesystem root, yields an empty File, and so does a
    // documents folder at the root.
    EXPECT_EQ(PresetXml::usableDocumentsFolder(juce::File(), juce::File("/Documents")),
              juce::File());
    EXPECT_EQ(PresetXml::usableDocumentsFolder(juce::File("/"), juce::File("/Documents")),
              juce::File());
    EXPECT_EQ(PresetXml::usableDocumentsFolder(home, juce::File("/")), juce::File());
    // An empty documents folder gives an empty preset folder instead of a path relative to
    // nothing.
    EXPECT_EQ(PresetXml::folder(juce::File(), "TarnwickSend/Presets"), juce::File());
    EXPECT_EQ(PresetXml::folder(documents, "TarnwickSend/Presets"),
              juce::File("/home/someone/Documents/TarnwickSend/Presets"));
}

} // namespace
} // namespace tarnwick::test
