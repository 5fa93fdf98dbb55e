// The two Receivers' presets: one folder, two parameter lists, the base
// edition's box without a save item and its "Save" button.
#include "PresetTestSupport.h"

#include "../../support/MessagePump.h"
#include "receiver/parameters/ReceiverParameters.h"
#include "send/presets/PresetXml.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{
namespace
{
// Both kinds are taken once at namespace scope; every test here compares or uses these two
// references, and ReceiverPresetTest keeps its fixture folder on the VORN kind, which is also the
// base kind's folder.
const PresetKind& vorn = receiverVornPresetKind();
const PresetKind& base = receiverBasePresetKind();

using ReceiverPresetTest = PresetFolderTest<receiverVornPresetKind>;

TEST_F(ReceiverPresetTest, BothEditionsShareOneFolder)
{
    // Both editions read and write the same relative folder, so a preset saved by either one
    // appears in the other's list. The base list is the VORN list without the four carve ids.
    EXPECT_EQ(base.relativeFolder, "TarnwickReceive/Presets");
    EXPECT_EQ(vorn.relativeFolder, base.relativeFolder);
    EXPECT_EQ(vorn.presetParameterIds,
              juce::StringArray({"attack", "release", "amount", "threshold", "eq_carve",
                                 "carve_freq", "carve_depth", "carve_width", "lookahead"}));
    EXPECT_EQ(base.presetParameterIds,
              juce::StringArray({"attack", "release", "amount", "threshold", "lookahead"}));
}

TEST_F(ReceiverPresetTest, BaseBoxListsNoSaveItemAndItsSaveButtonSavesIntoAnEmptyFolder)
{
    PresetTestProcessor processor(base);
    processor.scramble(1);
    PresetEditorStub stub(processor, base);

    // Both checks hold together: with an empty folder and no save item in the base box, the only
    // entry is the built-in Default at item id 1.
    EXPECT_EQ(stub.entries(), expectedEntries(base, {}));
    EXPECT_EQ(stub.entries(), std::vector<std::string>{"Default=1"});
    EXPECT_EQ(stub.presetBox.getTextWhenNothingSelected(), "Select Preset");
    EXPECT_EQ(stub.saveButton.getButtonText(), "Save");
    EXPECT_EQ(stub.saveButton.findColour(juce::TextButton::buttonColourId).getARGB(), 0xff2a2a2au);
    EXPECT_EQ(stub.saveButton.findColour(juce::TextButton::textColourOffId).getARGB(), 0xffffffffu);
    EXPECT_EQ(stub.saveButton.getParentComponent(), &stub.editor);

    // The click opens the save chooser through the message loop, so messages are pumped until the
    // stub has recorded a launch. The flags must be 6, the same value the VORN Send's save item
    // launches with.
    stub.saveButton.triggerClick();
    ASSERT_TRUE(pumpMessagesUntil([&] { return !stub.launchFlags.empty(); }));
    EXPECT_EQ(stub.launchFlags, std::vector<int>{6});
    // The chooser's result is handed straight to handleSaveChooserResult, so no dialog has to be
    // answered, and Mine is a new name in the folder.
    stub.presets.handleSaveChooserResult(folder.getChildFile("Mine.preset"));

    EXPECT_EQ(stub.entries(), expectedEntries(base, {"Mine"}));
    const auto xml = juce::parseXML(folder.getChildFile("Mine.preset"));
    ASSERT_NE(xml, nullptr);
    // One attribute for each of the base kind's five ids.
    EXPECT_EQ(xml->getNumAttributes(), 5);
}

// A base preset loaded by the VORN edition sets its five and leaves the carve
// alone; a VORN preset loaded by the base edition applies the five it knows.
TEST_F(ReceiverPresetTest, PresetsCrossBetweenTheEditions)
{
    struct Direction
    {
        const char* what;
        const PresetKind& writerKind;
        const PresetKind& readerKind;
    };
    const Direction directions[] = {
        {"base to VORN", base, vorn},
        {"VORN to base", vorn, base},
    };
    for (const auto& d : directions)
    {
        SCOPED_TRACE(d.what);
        // Each direction starts from an empty folder, so the reader's list holds exactly the one
        // Shared file.
        folder.deleteRecursively();
        PresetTestProcessor writer(d.writerKind);
        writer.scramble(2);
        PresetEditorStub(writer, d.writerKind).presets.savePreset("Shared");

        PresetTestProcessor reader(d.readerKind);
        reader.scramble(3);
        // The snapshot is taken after scrambling and before loading, so ids the load must not
        // touch can be compared with what they were.
        const auto before = reader.values();
        PresetEditorStub stub(reader, d.readerKind);
        ASSERT_EQ(stub.entries(), expectedEntries(d.readerKind, {"Shared"}));
        stub.choose("Shared");

        for (const auto& [id, value] : reader.values())
        {
            // In both directions only the five base ids move. Base to VORN, the file carries only
            // those five. VORN to base, the reader applies only the ids it knows. So the carve ids
            // of a VORN reader keep their earlier values.
            const bool applied = base.presetParameterIds.contains(id);
            EXPECT_EQ(value, applied ? writer.values().at(id) : before.at(id)) << id;
        }
    }
}

TEST_F(ReceiverPresetTest, DefaultResetsTheStoredParametersOnly)
{
    for (const auto* kind : {&vorn, &base})
    {
        PresetTestProcessor processor(*kind);
        processor.scramble(4);
        const auto before = processor.values();
        valuesAfterChoosing(processor, *kind, "Default");

        // These four ids are in neither list, so choosing Default must leave them as they were
        // scrambled.
        for (const auto* id : {receiverIds::receiver, receiverIds::syncEnabled, receiverIds::bypass,
                               receiverIds::meterSource})
            EXPECT_FALSE(kind->presetParameterIds.contains(id)) << id;
        for (const auto& [id, value] : processor.values())
            EXPECT_EQ(value, kind->presetParameterIds.contains(id)
                                 ? processor.parameters.getParameter(id)->getDefaultValue()
                                 : before.at(id))
                << id;
        // The defaults in plain units: 70 ms, 400 ms, 15 dB, -35 dB, lookahead OFF.
        auto plain = [&](const char* id)
        {
            // Converts the normalised value through the parameter's own range, so the defaults can
            // be compared in milliseconds and decibels.
            auto* p = processor.parameters.getParameter(id);
            return p->convertFrom0to1(p->getValue());
        };
        EXPECT_FLOAT_EQ(plain(receiverIds::attack), 70.0f);
        EXPECT_FLOAT_EQ(plain(receiverIds::release), 400.0f);
        EXPECT_FLOAT_EQ(plain(receiverIds::amount), 15.0f);
        EXPECT_FLOAT_EQ(plain(receiverIds::threshold), -35.0f);
        EXPECT_FLOAT_EQ(plain(receiverIds::lookahead), 0.0f);
    }
}

TEST_F(ReceiverPresetTest, ASendPresetInTheReceiverFolderChangesNothing)
{
    PresetTestProcessor send(sendVornPresetKind());
    send.scramble(5);
    // The Send's thirteen ids share no name with either Receiver list, so the file is listed in
    // the Receiver box but none of its attributes applies.
    writePreset(folder, "FromSend",
                PresetXml::createText(send.parameters, sendVornPresetKind().presetParameterIds)
                    .toStdString());

    for (const auto* kind : {&vorn, &base})
    {
        PresetTestProcessor processor(*kind);
        processor.scramble(6);
        const auto before = processor.values();
        EXPECT_EQ(valuesAfterChoosing(processor, *kind, "FromSend"), before);
    }
}

} // namespace
} // namespace tarnwick::test
