/*
 * Builds the VORN Receiver window. The constructor creates the look-and-feel first, configures
 * each control, attaches the controls to the processor's parameter tree and then starts a
 * display-refresh callback. refreshMeters, driven by that callback, reads the engine's meters,
 * bypass, meter source, sync state and lookahead status, and repaints only when one of them
 * changed. The destructor stops the callback, then drops the listener and attachments, and
 * releases the look-and-feel last.
 */
#include "receiver/editor/TarnwickReceiverProcessorEditor.h"

#include "receiver/editor/ReceiverPresetKind.h"
#include "receiver/parameters/ReceiverParameters.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"
#include "resources/ReceiverVornResources.h"
#include "send/widgets/EditorParts.h"
#include "send/widgets/ManualPage.h"
#include "send/widgets/OnScreen.h"

namespace tarnwick::vorn
{
namespace parts = editorParts;

namespace
{

} // namespace

// Delegates to the other constructor with the module's own resource table.
TarnwickReceiverProcessorEditor::TarnwickReceiverProcessorEditor(TarnwickReceiverAudioProcessor& p)
    : TarnwickReceiverProcessorEditor(p, receiver::BinaryData::table)
{
}

// presetBox and presetChooser are declared before presets, so both already exist when presets
// receives them; reordering those members would hand it unconstructed objects.
TarnwickReceiverProcessorEditor::TarnwickReceiverProcessorEditor(TarnwickReceiverAudioProcessor& p,
                                                                 const ResourceTable& table)
    : juce::AudioProcessorEditor(p), resources(table),
      presets(p.parameters, receiverVornPresetKind(), *this, presetBox, presetChooser),
      audioProcessor(p)
{
    // Must come before every setup call below, since each one passes this pointer on to a control.
    customLookAndFeel = std::make_unique<receiver::CustomLookAndFeel>(resources);

    vuMeter = std::make_unique<VUMeter>(resources.getNamedResource);
    // Opaque tells JUCE the meter fills its own bounds, so nothing behind it has to be redrawn
    // when it repaints.
    vuMeter->setOpaque(true);
    addAndMakeVisible(*vuMeter);
    sidechainMeter = std::make_unique<SidechainMeter>(resources.getNamedResource);
    addAndMakeVisible(*sidechainMeter);

    presets.setupPresetBox(customLookAndFeel.get());

    setupBigKnob(amountKnob, " dB");
    setupSmallKnob(attackKnob, " ms");
    setupSmallKnob(releaseKnob, " ms");

    // With no suffix and no decimals, the receive value shows as a bare whole number.
    setupSmallKnob(receiveKnob, {});
    receiveKnob.setName("ReceiveKnob");
    receiveKnob.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 52, 18);
    receiveKnob.setNumDecimalPlacesToDisplay(0);

    // The carve parameters write their own units.
    for (auto* knob : {&carveFreqKnob, &carveDepthKnob, &carveWidthKnob})
    {
        setupSmallKnob(*knob, {});
        knob->setName("CarveKnob");
        knob->setTextBoxStyle(juce::Slider::TextBoxBelow, false, 52, 18);
    }

    thresholdSlider.setSliderStyle(juce::Slider::LinearVertical);
    thresholdSlider.setName("Threshold");
    thresholdSlider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 52, 16);
    thresholdSlider.setTextValueSuffix(" dB");
    parts::setValueBoxColours(thresholdSlider);
    thresholdSlider.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(thresholdSlider);

    setupButton(syncButton, "SyncButton");
    setupButton(bypassButton, "BypassButton");
    setupButton(carveButton, "CarveButton");
    setupButton(meterSwitch, "MeterSwitch");

    setupLookaheadBox();

    setupLabel(versionLabel, versionText);
    setupLabel(manualLink, "Manual");
    manualLink.onClick = [] { openManualPage(vornManualPage); };

    // Runs once every control is configured and the lookahead box is filled.
    attachControls();

    // Starting from the processor's current state, not the -1 sentinel, means the first refresh
    // repaints the sync button only if the state has changed since.
    shownJoined = audioProcessor.isSyncJoined() ? 1 : 0;
    syncButton.getProperties().set("psyncJoined", shownJoined == 1);
    lookaheadBox.showAudioRunning(audioProcessor.isAudioRunning());
    lookaheadBox.showCovered(audioProcessor.isLookaheadCovered());

    // setSize triggers resized, so every control gets its bounds here.
    setSize(editorWidth, editorHeight);
    parts::useSoftwareRenderer(*this);
    // Assigned last because the callback runs refreshMeters, which reads the meters, the box and
    // the raw value set up above.
    vblankAttachment = juce::VBlankAttachment(this, [this] { refreshMeters(); });
}

TarnwickReceiverProcessorEditor::~TarnwickReceiverProcessorEditor()
{
    // Exceptions are swallowed so that none leaves the destructor, which would end the program.
    try
    {
        // Stopped first, so no refresh can run on a half-destroyed editor.
        vblankAttachment = {};
        presetBox.removeListener(&presets);

        // Each attachment is dropped while its control still exists.
        attackAttachment.reset();
        releaseAttachment.reset();
        amountAttachment.reset();
        thresholdAttachment.reset();
        receiverAttachment.reset();
        meterSourceAttachment.reset();
        meterSourceValue = nullptr;
        carveFreqAttachment.reset();
        carveDepthAttachment.reset();
        carveWidthAttachment.reset();
        lookaheadAttachment.reset();
        syncAttachment.reset();
        bypassAttachment.reset();
        carveAttachment.reset();

        // Every control is detached from the look-and-feel before it is deleted, so none keeps a
        // dangling pointer to it.
        parts::releaseLookAndFeel(*this, customLookAndFeel.get());
        customLookAndFeel.reset();
        vuMeter.reset();
        sidechainMeter.reset();
    }
    catch (...)
    {
    }
}

void TarnwickReceiverProcessorEditor::setupBigKnob(juce::Slider& slider, const juce::String& suffix)
{
    // Big knobs get a 65-pixel value box and small knobs 56.
    setupKnob(slider, "BigKnob", 65, suffix);
}

void TarnwickReceiverProcessorEditor::setupSmallKnob(juce::Slider& slider,
                                                     const juce::String& suffix)
{
    setupKnob(slider, "SmallKnob", 56, suffix);
}

void TarnwickReceiverProcessorEditor::setupKnob(juce::Slider& slider, const char* name,
                                                int textBoxWidth, const juce::String& suffix)
{
    parts::setupKnob(*this, slider, name, textBoxWidth, suffix, customLookAndFeel.get());
}

void TarnwickReceiverProcessorEditor::setupButton(juce::ToggleButton& toggle,
                                                  const juce::String& name)
{
    parts::setupToggle(*this, toggle, name, customLookAndFeel.get());
}

void TarnwickReceiverProcessorEditor::setupLabel(juce::Label& label, const juce::String& text)
{
    parts::setupLabel(*this, label, text, customLookAndFeel.get());
}

void TarnwickReceiverProcessorEditor::setupLookaheadBox()
{
    lookaheadBox.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(lookaheadBox);
}

void TarnwickReceiverProcessorEditor::attachControls()
{
    using namespace receiverIds;
    auto& tree = audioProcessor.parameters;
    // Both lambdas capture the parameter tree, so each call below names only the attachment, the
    // id and the control.
    auto attachSlider = [&tree](std::unique_ptr<SliderAttachment>& a, const char* id,
                                juce::Slider& s) { parts::attachIfPresent(a, tree, id, s); };
    auto attachButton = [&tree](std::unique_ptr<ButtonAttachment>& a, const char* id,
                                juce::Button& b) { parts::attachIfPresent(a, tree, id, b); };

    attachSlider(attackAttachment, attack, attackKnob);
    attachSlider(releaseAttachment, release, releaseKnob);
    attachSlider(amountAttachment, amount, amountKnob);
    attachSlider(thresholdAttachment, threshold, thresholdSlider);
    attachSlider(receiverAttachment, receiverIds::receiver, receiveKnob);
    attachSlider(carveFreqAttachment, carveFreq, carveFreqKnob);
    attachSlider(carveDepthAttachment, carveDepth, carveDepthKnob);
    attachSlider(carveWidthAttachment, carveWidth, carveWidthKnob);

    attachButton(syncAttachment, syncEnabled, syncButton);
    attachButton(bypassAttachment, bypass, bypassButton);
    attachButton(carveAttachment, eqCarve, carveButton);
    attachButton(meterSourceAttachment, meterSource, meterSwitch);
    // refreshMeters polls this raw atomic of the meter-source parameter; JUCE returns null for an
    // unknown id, and refreshMeters checks for that.
    meterSourceValue = tree.getRawParameterValue(meterSource);

    // After the box holds its items.
    parts::attachIfPresent(lookaheadAttachment, tree, lookahead, lookaheadBox);
}

void TarnwickReceiverProcessorEditor::resized()
{
    // Layout exceptions are swallowed here so that none propagates out of resized.
    try
    {
        // Fixed pixel positions for the 800 x 600 window.
        syncButton.setBounds(67, 130, 46, 30);
        bypassButton.setBounds(67, 183, 46, 30);
        receiveKnob.setBounds(63, 248, 52, 72);
        // The threshold's 36-pixel track lies exactly over the meter.
        if (sidechainMeter != nullptr)
            sidechainMeter->setBounds(69, 329, 36, 200);
        // The slider is 16 pixels taller than the meter: the meter ends at 329 + 200 = 529, and
        // the 16-pixel value box fills 529 to 545 below it.
        thresholdSlider.setBounds(69, 329, 36, 216);
        attackKnob.setBounds(249, 154, 52, 72);
        releaseKnob.setBounds(249, 259, 52, 72);
        presetBox.setBounds(379, 115, 202, 24);
        if (vuMeter != nullptr)
            vuMeter->setBounds(379, 183, 201, 135);
        meterSwitch.setBounds(465, 329, 29, 16);
        amountKnob.setBounds(622, 187, 107, 126);
        lookaheadBox.setBounds(644, 140, 64, 18);
        carveButton.setBounds(456, 387, 46, 30);
        carveFreqKnob.setBounds(248, 482, 52, 72);
        carveDepthKnob.setBounds(453, 482, 52, 72);
        carveWidthKnob.setBounds(646, 482, 52, 72);
        // Anchored to the window's size, so at 800 x 600 the label sits at (720, 580).
        versionLabel.setBounds(getWidth() - 80, getHeight() - 20, 72, 15);
        manualLink.setBounds(getWidth() - 82, 131, 80, 20);
    }
    catch (const std::exception&)
    {
    }
}

void TarnwickReceiverProcessorEditor::paint(juce::Graphics& g)
{
    try
    {
        parts::paintBackground(g, *this, backgroundImage, resources.getNamedResource,
                               backgroundResource);
    }
    catch (const std::exception&)
    {
    }
}

bool TarnwickReceiverProcessorEditor::refreshMeters()
{
    bool changed = false;

    // A meter that is not on screen is neither updated nor counted as changed.
    if (vuMeter != nullptr && isOnScreen(*vuMeter))
    {
        const auto& engine = audioProcessor.getDuckingEngine();
        const auto* bypass = audioProcessor.getBypassParameter();
        // The bypass counts as on at a normalised value of 0.5 or more; while bypassed, the meter
        // shows 0 dB whatever the engine last measured.
        const bool bypassed = bypass != nullptr && bypass->getValue() >= 0.5f;
        // Above 0.5 the meter switch selects the carve cut; otherwise the meter shows the level
        // reduction.
        const bool showCarve = meterSourceValue != nullptr && meterSourceValue->load() > 0.5f;
        const float db = bypassed    ? 0.0f
                         : showCarve ? engine.getMeterCarveDb()
                                     : engine.getMeterReductionDb();
        changed |= vuMeter->setReductionDb(db);
    }

    if (sidechainMeter != nullptr && isOnScreen(*sidechainMeter))
    {
        changed |=
            sidechainMeter->setLevelDb(InputMeter::dbForLevel(audioProcessor.getSidechainLevel()));
    }

    // Compared with the state last shown, so the sync button is repainted only when the state
    // changes.
    if (const int joined = audioProcessor.isSyncJoined() ? 1 : 0; joined != shownJoined)
    {
        shownJoined = joined;
        syncButton.getProperties().set("psyncJoined", joined == 1);
        syncButton.repaint();
        changed = true;
    }

    // While audio runs a new lookahead would be heard.
    changed |= lookaheadBox.showAudioRunning(audioProcessor.isAudioRunning());
    changed |= lookaheadBox.showCovered(audioProcessor.isLookaheadCovered());

    // Pending repaints are flushed only when something changed.
    if (changed)
        parts::flushRepaints(*this);
    return changed;
}

// Re-applies the software renderer whenever the editor's parent or window changes.
void TarnwickReceiverProcessorEditor::parentHierarchyChanged()
{
    parts::useSoftwareRenderer(*this);
}

} // namespace tarnwick::vorn
