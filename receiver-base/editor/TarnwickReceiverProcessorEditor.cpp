/*
 * Builds the base Receiver's editor. It creates a look-and-feel from a resource table, places the
 * selector, knobs, threshold fader, buttons, lookahead box and VU meter, and binds each control to
 * its parameter when the processor has one. A vblank callback polls the processor for the
 * sync-joined state, audio running, lookahead coverage and the ducking engine's meter reduction,
 * and flushes repaints only when one of these changed. The destructor stops that callback before
 * unhooking listeners and attachments.
 */
#include "receiver-base/editor/TarnwickReceiverProcessorEditor.h"

#include "receiver-base/editor/ReceiverPresetKind.h"
#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"
#include "receiver/parameters/ReceiverParameters.h"
#include "resources/ReceiverBaseResources.h"
#include "send/widgets/ManualPage.h"
#include "send/widgets/OnScreen.h"

namespace tarnwick::base
{
namespace
{
constexpr juce::uint32 transparent = 0x00000000;
constexpr juce::uint32 valueBoxBackground = 0xff1a1a1a;
} // namespace

// Uses the receiver's own compiled resource table; the second constructor lets a caller pass a
// different one.
TarnwickReceiverProcessorEditor::TarnwickReceiverProcessorEditor(TarnwickReceiverAudioProcessor& p)
    : TarnwickReceiverProcessorEditor(p, receiver::BinaryData::table)
{
}

TarnwickReceiverProcessorEditor::TarnwickReceiverProcessorEditor(TarnwickReceiverAudioProcessor& p,
                                                                 const ResourceTable& table)
    : juce::AudioProcessorEditor(p), resources(table),
      presets(p.parameters, receiverBasePresetKind(), *this, presetBox, presetChooser, &saveButton),
      audioProcessor(p)
{
    // The look-and-feel is made before any control, because the selector, setupKnob, setupLabel
    // and both buttons take its pointer.
    customLookAndFeel = std::make_unique<receiver::CustomLookAndFeel>(resources);

    receiverSelector =
        std::make_unique<ReceiverSelectorComponent>(p.parameters, receiverIds::receiver);
    receiverSelector->setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(*receiverSelector);

    vuMeter = std::make_unique<VUMeter>(resources.getNamedResource);
    vuMeter->setOpaque(true);
    addAndMakeVisible(*vuMeter);

    presets.setupPresetBox(customLookAndFeel.get());

    setupKnob(attackKnob, "Attack");
    setupKnob(releaseKnob, "Release");
    setupKnob(amountKnob, "Amount");
    setupKnob(thresholdSlider, "Threshold");

    setupLabel(attackLabel, "ATTACK");
    setupLabel(releaseLabel, "RELEASE");
    setupLabel(amountLabel, "AMOUNT");
    setupLabel(thresholdLabel, "THRESHOLD");
    setupLabel(syncLabel, "PARAMS SYNC");
    setupLabel(lookaheadLabel, "LOOKAHEAD");
    setupLabel(versionLabel, versionText);
    setupLabel(manualLink, "Manual");
    manualLink.onClick = [] { openManualPage(baseManualPage); };

    bypassButton.setButtonText("BYPASS");
    bypassButton.setClickingTogglesState(true);
    bypassButton.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(bypassButton);

    syncButton.setName("Sync");
    syncButton.setClickingTogglesState(true);
    syncButton.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(syncButton);

    setupLookaheadBox();
    attachControls();

    // Seeding shownJoined from the processor means the first vblank refresh repaints the sync
    // button only if the joined state has moved since.
    shownJoined = audioProcessor.isSyncJoined() ? 1 : 0;
    syncButton.getProperties().set("psyncJoined", shownJoined == 1);
    lookaheadBox.showAudioRunning(audioProcessor.isAudioRunning());
    lookaheadBox.showCovered(audioProcessor.isLookaheadCovered());

    setSize(editorWidth, editorHeight);
    editorParts::useSoftwareRenderer(*this);
    vblankAttachment = juce::VBlankAttachment(this, [this] { refreshMeters(); });
}

TarnwickReceiverProcessorEditor::~TarnwickReceiverProcessorEditor()
{
    // Everything runs inside try so no exception leaves the destructor; the vblank callback is
    // cleared first so refreshMeters cannot run on a half-torn editor.
    try
    {
        vblankAttachment = {};
        presetBox.removeListener(&presets);
        saveButton.removeListener(&presets);
        for (auto* a :
             {&attackAttachment, &releaseAttachment, &amountAttachment, &thresholdAttachment})
            a->reset();
        bypassAttachment.reset();
        syncAttachment.reset();
        lookaheadAttachment.reset();
        editorParts::releaseLookAndFeel(*this, customLookAndFeel.get());
        customLookAndFeel.reset();
        receiverSelector.reset();
        vuMeter.reset();
    }
    catch (...)
    {
    }
}

void TarnwickReceiverProcessorEditor::setupKnob(juce::Slider& slider, const juce::String& name)
{
    // Only the control named Threshold becomes a vertical fader; every other name gets a rotary
    // knob, so the name string decides the style.
    slider.setSliderStyle(name == "Threshold" ? juce::Slider::LinearVertical
                                              : juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 70, 16);
    if (name == "Threshold" || name == "Amount")
        slider.setTextValueSuffix(" dB");
    slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(transparent));
    slider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(valueBoxBackground));
    slider.setName(name);
    slider.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(slider);
}

void TarnwickReceiverProcessorEditor::setupLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(label);
}

void TarnwickReceiverProcessorEditor::setupLookaheadBox()
{
    lookaheadBox.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(lookaheadBox);
}

void TarnwickReceiverProcessorEditor::attachControls()
{
    auto& tree = audioProcessor.parameters;
    // A parameter the processor lacks leaves its control unattached.
    auto attach = [&tree]<typename Attachment, typename Control>(std::unique_ptr<Attachment>& a,
                                                                 const char* id, Control& control)
    {
        if (tree.getParameter(id) != nullptr)
            a = std::make_unique<Attachment>(tree, id, control);
    };

    attach(attackAttachment, receiverIds::attack, attackKnob);
    attach(releaseAttachment, receiverIds::release, releaseKnob);
    attach(amountAttachment, receiverIds::amount, amountKnob);
    attach(thresholdAttachment, receiverIds::threshold, thresholdSlider);
    attach(bypassAttachment, receiverIds::bypass, bypassButton);
    attach(syncAttachment, receiverIds::syncEnabled, syncButton);
    attach(lookaheadAttachment, receiverIds::lookahead, lookaheadBox);
}

void TarnwickReceiverProcessorEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    // The width splits into a left third and two near-halves of the rest; for w = 900 that gives
    // left 300, middle 300, right 300 and middleX 600.
    const int left = w / 3, middle = (w - left) / 2, right = w - left - middle;
    const int middleX = w - middle;
    // top centres a 284-pixel column and moves it 50 down; for h = 600, (600 - 284) / 2 + 50 =
    // 208.
    const int top = (h - 284) / 2 + 50;

    // The preset box, a 9-pixel gap and the 50-wide save button make 209, which is centred and
    // then shifted 5 right.
    presetBox.setBounds((w - 209) / 2 + 5, 145, 150, 23);
    saveButton.setBounds(presetBox.getRight() + 9, 145, 50, 23);
    if (receiverSelector != nullptr)
        receiverSelector->setBounds((int) ((float) (left / 2 - 125) - 5.0f), 120, 250, 60);

    attackKnob.setBounds(160, top, 127, 127);
    attackLabel.setBounds(attackKnob.getX(), attackKnob.getBottom() + 6, 127, 15);
    releaseKnob.setBounds(160, attackLabel.getBottom() + 20, 127, 127);
    releaseLabel.setBounds(releaseKnob.getX(), releaseKnob.getBottom() + 6, 127, 15);
    // The fader runs from the knob column's top to the release knob's bottom, so it always spans
    // both knobs.
    thresholdSlider.setBounds(40, top, 80, releaseKnob.getBottom() - top);
    thresholdLabel.setBounds(thresholdSlider.getX(), thresholdSlider.getBottom() + 6, 80, 15);
    // The 254-square amount knob is centred on x = left + right / 2 and starts 77 above the
    // vertical middle.
    amountKnob.setBounds(left + right / 2 - 127, h / 2 - 77, 254, 254);
    amountLabel.setBounds(amountKnob.getX(), amountKnob.getBottom() + 6, 254, 15);

    if (vuMeter != nullptr)
        vuMeter->setBounds(middleX + middle / 2 - 125, h / 3 + 39, 250, 162);
    // The sum is a double that the cast truncates; for h = 600, (400 - 23) + 87.5 = 464.5 gives
    // 464.
    bypassButton.setBounds(middleX + middle / 2 - 25, (int) ((2 * h / 3 - 23) + 87.5), 50, 46);
    // The sync button sits 329 above bypass in the same column, and its 90-wide label starts 19
    // left so it is roughly centred over the 50-wide button.
    syncButton.setBounds(bypassButton.getX(), bypassButton.getY() - 329, 50, 46);
    syncLabel.setBounds(syncButton.getX() - 19, syncButton.getY() - 9, 90, 15);
    lookaheadBox.setBounds(800, 200, 64, 18);
    lookaheadLabel.setBounds(lookaheadBox.getX() - 20, lookaheadBox.getY() - 17, 104, 15);
    versionLabel.setBounds(w - 80, h - 20, 80, 15);
    manualLink.setBounds(w - 82, 126, 80, 20);
}

void TarnwickReceiverProcessorEditor::paint(juce::Graphics& g)
{
    editorParts::paintBackground(g, *this, backgroundImage, resources.getNamedResource,
                                 backgroundResource, false);
}

bool TarnwickReceiverProcessorEditor::refreshMeters()
{
    bool changed = false;

    // The joined state is compared as 0 or 1 with shownJoined, so the psyncJoined property and the
    // button repaint happen only on a change.
    const int joined = audioProcessor.isSyncJoined() ? 1 : 0;
    if (joined != shownJoined)
    {
        shownJoined = joined;
        syncButton.getProperties().set("psyncJoined", joined == 1);
        syncButton.repaint();
        changed = true;
    }

    // While audio runs, a lookahead change would move the latency under the host's feet.
    changed |= lookaheadBox.showAudioRunning(audioProcessor.isAudioRunning());
    changed |= lookaheadBox.showCovered(audioProcessor.isLookaheadCovered());

    // The meter is fed only while on screen, so a hidden editor skips the parameter read and the
    // meter update.
    if (vuMeter != nullptr && isOnScreen(*vuMeter))
    {
        const auto* bypass = audioProcessor.parameters.getRawParameterValue(receiverIds::bypass);
        // A missing bypass parameter counts as not bypassed; otherwise a raw value at or above 0.5
        // means bypassed.
        const bool bypassed = bypass != nullptr && bypass->load() >= 0.5f;
        // While bypassed the meter shows zero reduction instead of the engine's last value.
        changed |= vuMeter->setReductionDb(
            bypassed ? 0.0f : audioProcessor.getDuckingEngine().getMeterReductionDb());
    }

    if (changed)
        editorParts::flushRepaints(*this);
    return changed;
}

void TarnwickReceiverProcessorEditor::parentHierarchyChanged()
{
    // The renderer choice is applied again whenever the parent hierarchy changes, not only in the
    // constructor.
    editorParts::useSoftwareRenderer(*this);
}

} // namespace tarnwick::base
