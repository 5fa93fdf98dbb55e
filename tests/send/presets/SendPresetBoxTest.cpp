// The VORN Send's preset box: its list, saving and loading across instances,
// the save chooser and the overwrite question.
#include "PresetTestSupport.h"

#include "send/presets/PresetXml.h"
#include "send/processor/SendProcessorBase.h"
#include "send/processor/SendVornParameterIds.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{
namespace
{
// Every test in this file reads from and writes into this kind's folder, through the
// SendPresetBoxTest fixture.
const PresetKind& kind = sendVornPresetKind();

using SendPresetBoxTest = PresetFolderTest<sendVornPresetKind>;

// What saved files rely on, spelled out: where they are and the order their values are in.
TEST(SendPresetKind, StoresThirteenIdsInThisOrderInItsOwnFolder)
{
    // Saved files depend on these values: the folder is where they are looked for, and the id
    // order is the order attributes are written in, which the Warm test checks.
    EXPECT_EQ(kind.relativeFolder, "TarnwickSend/Presets");
    EXPECT_EQ(
        kind.presetParameterIds,
        juce::StringArray({"compEnabled", "compThreshold", "compMakeup", "compLimit", "eqEnabled",
                           "compressorFirst", "lowShelfFreq", "lowShelfGain", "peakFreq",
                           "peakGain", "peakQ", "highShelfFreq", "highShelfGain"}));
    EXPECT_EQ(kind.textWhenNothingSelected, "MENU");
    EXPECT_TRUE(kind.saveItemInBox);
}

TEST_F(SendPresetBoxTest, ListsDefaultThenTheFilesInListingOrderThenTheSaveItem)
{
    // Runs once with an empty folder and once with three files, so Default and the save item are
    // checked both with no file entries and with several.
    for (const auto& names : std::vector<std::vector<std::string>>{{}, {"A", "B", "C"}})
    {
        // Deleting the folder means the stub's constructor must create it again, as the next
        // assertion checks.
        folder.deleteRecursively();
        for (const auto& name : names)
            writePreset(folder, name, "<PARAMETERS/>");
        // A .preset file one level up and a text file inside the folder are both written.
        // listed.size() equals names.size() only if the listing leaves out both of them.
        writePreset(folder.getParentDirectory(), "NotInTheFolder", "<PARAMETERS/>");
        folder.getChildFile("notes.txt").replaceWithText("not a preset");

        PresetTestProcessor processor(kind);
        PresetEditorStub stub(processor, kind);

        ASSERT_TRUE(folder.isDirectory()) << "the list creates the folder";
        // The box is expected to follow the order the folder listing returns, not an order of its
        // own.
        const auto listed = listingOrder(folder);
        ASSERT_EQ(listed.size(), names.size());
        EXPECT_EQ(stub.entries(), expectedEntries(kind, listed));
        EXPECT_EQ(stub.presetBox.getSelectedId(), 0);
        EXPECT_EQ(stub.presetBox.getTextWhenNothingSelected(), "MENU");
        // A fully transparent background and outline (ARGB 0) with opaque white text.
        EXPECT_EQ(stub.presetBox.findColour(juce::ComboBox::backgroundColourId).getARGB(), 0u);
        EXPECT_EQ(stub.presetBox.findColour(juce::ComboBox::outlineColourId).getARGB(), 0u);
        EXPECT_EQ(stub.presetBox.findColour(juce::ComboBox::textColourId).getARGB(), 0xffffffffu);
        EXPECT_EQ(stub.presetBox.getParentComponent(), &stub.editor);
        EXPECT_TRUE(stub.presetBox.isVisible());
    }
}

TEST_F(SendPresetBoxTest, SavedPresetRestoresTheThirteenInAnotherInstanceAndNothingElse)
{
    PresetTestProcessor source(kind);
    source.scramble(1);
    PresetEditorStub sourceBox(source, kind);
    // savePreset writes folder/Warm.preset at once, with no chooser and no question.
    sourceBox.presets.savePreset("Warm");

    // The file: UTF-8 without a byte-order mark, CR LF, one element with the
    // thirteen IDs in order.
    const auto file = folder.getChildFile("Warm.preset");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const auto text = bytes.toString();
    // The header is the declaration, an empty line, and then the root element. The next check
    // removes every CR LF pair and expects no bare LF left, so every line ending is CR LF.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS "))
        << text;
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n'));
    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getNumChildElements(), 0);
    juce::StringArray written;
    // The attribute names are collected in file order, so the comparison checks their order as
    // well as the set.
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        written.add(xml->getAttributeName(i));
    EXPECT_EQ(written, kind.presetParameterIds);
    EXPECT_EQ(sourceBox.entries(), expectedEntries(kind, {"Warm"})) << "saving rebuilds the list";

    PresetTestProcessor target(kind);
    // A different scramble from the source's, so the values the load restores can be told from the
    // ones it leaves alone.
    target.scramble(2);
    const auto before = target.values();
    PresetEditorStub targetBox(target, kind);
    targetBox.choose("Warm");

    const auto after = target.values();
    for (const auto& [id, value] : after)
    {
        const bool stored = kind.presetParameterIds.contains(id);
        EXPECT_EQ(value, stored ? source.values().at(id) : before.at(id)) << id;
    }
    // These four ids must stay out of the list, so loading a preset never changes them.
    for (const auto* id : {sendIds::bus, sendIds::gate, sendIds::preProcess, sendIds::sendBypass})
        EXPECT_FALSE(kind.presetParameterIds.contains(id)) << id;
}

TEST_F(SendPresetBoxTest, DefaultResetsByItsTextEvenBesideAFileNamedDefault)
{
    PresetTestProcessor other(kind);
    other.scramble(3);
    writePreset(folder, "Default",
                PresetXml::createText(other.parameters, kind.presetParameterIds).toStdString());

    PresetTestProcessor processor(kind);
    PresetEditorStub stub(processor, kind);
    ASSERT_EQ(stub.entries(), expectedEntries(kind, {"Default"}));

    for (const int index : {0, 1}) // the built-in item, then the file's
    {
        processor.scramble(4);
        const auto before = processor.values();
        // sendNotificationSync runs the box's change handler before the values are read back. Both
        // items carry the text Default, and both are expected to reset to each parameter's
        // default. The choice therefore follows the item's text, and the file named Default is
        // never applied through the box.
        stub.presetBox.setSelectedItemIndex(index, juce::sendNotificationSync);
        for (const auto& [id, value] : processor.values())
        {
            auto* parameter = processor.parameters.getParameter(id);
            EXPECT_EQ(value, kind.presetParameterIds.contains(id) ? parameter->getDefaultValue()
                                                                  : before.at(id))
                << id << " item " << index;
        }
    }
}

TEST_F(SendPresetBoxTest, SaveItemShowsMenuAgainAndOpensTheChooserInThePresetFolder)
{
    PresetTestProcessor processor(kind);
    PresetEditorStub stub(processor, kind);
    // Choosing the save item puts the box back to nothing selected (id 0, showing MENU) and
    // launches the chooser with flags 6.
    stub.choose("Save Preset...");

    EXPECT_EQ(stub.presetBox.getSelectedId(), 0);
    EXPECT_EQ(stub.launchFlags, std::vector<int>{6});
    EXPECT_NE(stub.presetChooser, nullptr);

    // Cancelled: nothing saved, the list rebuilt.
    stub.presets.handleSaveChooserResult(juce::File());
    // An empty File is the cancelled result: no file is written, and only the list is rebuilt.
    EXPECT_TRUE(listingOrder(folder).empty());
    EXPECT_EQ(stub.entries(), expectedEntries(kind, {}));
}

// The question is asked about the file that will be written: the preset folder
// under the chosen name, whatever folder the dialog ended in.
TEST_F(SendPresetBoxTest, OverwriteIsAskedAndDecidedOnTheFileThatIsWritten)
{
    // A second folder outside the preset folder, where the dialog may end up.
    const auto elsewhere = home.home().getChildFile("Elsewhere");
    elsewhere.createDirectory();
    const std::string oldText = "<PARAMETERS compThreshold=\"0.5\"/>";

    struct Case
    {
        const char* what;
        bool presetExists;       // folder/Warm.preset before saving
        bool chosenExists;       // the file the dialog returned
        juce::File chosenFolder; // where the dialog ended
        int answer;              // -1: no question expected
    };
    const std::vector<Case> cases{
        {"new name in the preset folder", false, false, folder, -1},
        {"existing preset, answered Yes", true, true, folder, 1},
        {"existing preset, answered No", true, true, folder, 0},
        {"existing preset, chosen from another folder, Yes", true, false, elsewhere, 1},
        {"existing preset, chosen from another folder, No", true, false, elsewhere, 0},
        {"other folder's file only: no question", false, true, elsewhere, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder.deleteRecursively();
        elsewhere.deleteRecursively();
        if (c.presetExists)
            writePreset(folder, "Warm", oldText);
        // Only the chosen file's name matters; the write always goes to folder/Warm.preset.
        const auto chosen = c.chosenFolder.getChildFile("Warm.preset");
        // In the same-folder cases, chosen is the preset file written just above, so it is not
        // written a second time.
        if (c.chosenExists && !chosen.exists())
            writePreset(c.chosenFolder, "Warm", oldText);

        PresetTestProcessor processor(kind);
        processor.scramble(5);
        PresetEditorStub stub(processor, kind);
        stub.presets.handleSaveChooserResult(chosen);

        const auto target = folder.getChildFile("Warm.preset");
        if (c.answer < 0)
        {
            EXPECT_TRUE(stub.questions.empty());
        }
        else
        {
            ASSERT_EQ(stub.questions.size(), 1u);
            const auto& q = stub.questions.front();
            EXPECT_EQ(q.getTitle(), "Overwrite File?");
            EXPECT_EQ(q.getMessage(),
                      "The preset file already exists. Do you want to overwrite it?");
            EXPECT_EQ(q.getIconType(), juce::MessageBoxIconType::QuestionIcon);
            ASSERT_EQ(q.getNumButtons(), 2);
            EXPECT_EQ(q.getButtonText(0), "Yes");
            EXPECT_EQ(q.getButtonText(1), "No");
            EXPECT_EQ(q.getAssociatedComponent(), &stub.editor);
            // The target still holds the old text while the question is open, so nothing is
            // written before the answer.
            EXPECT_EQ(target.loadFileAsString().toStdString(), oldText) << "not before the answer";
            stub.answer(c.answer);
        }
        // Written when no question was asked (answer -1) or when the answer is Yes (1). Only No
        // (0) keeps the old text; for example, -1 != 0 gives true.
        const bool written = c.answer != 0;
        EXPECT_EQ(target.loadFileAsString(),
                  written ? PresetXml::createText(processor.parameters, kind.presetParameterIds)
                          : juce::String(oldText));
        if (c.chosenFolder == elsewhere && c.chosenExists)
        {
            // A file with the same name in the other folder keeps its content whatever the answer.
            EXPECT_EQ(chosen.loadFileAsString().toStdString(), oldText) << "never written";
        }
    }
}

TEST_F(SendPresetBoxTest, AnAnswerAfterTheEditorClosedDoesNothing)
{
    writePreset(folder, "Warm", "<PARAMETERS/>");
    // Declared outside the inner block so the answer callback outlives the processor and stub.
    std::function<void(int)> late;
    {
        PresetTestProcessor processor(kind);
        PresetEditorStub stub(processor, kind);
        stub.presets.handleSaveChooserResult(folder.getChildFile("Warm.preset"));
        ASSERT_EQ(stub.pendingAnswers.size(), 1u);
        // The pending callback is moved out before the block ends and the stub and processor are
        // destroyed.
        late = std::move(stub.pendingAnswers.front());
    }
    // Answering Yes after that destruction leaves the file's text as it was.
    late(1);
    EXPECT_EQ(folder.getChildFile("Warm.preset").loadFileAsString(), "<PARAMETERS/>");
}

} // namespace
} // namespace tarnwick::test
