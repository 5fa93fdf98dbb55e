/*
 * Builds the Send editor's window. The constructor styles every knob, button and label with the
 * shared editor parts and one look-and-feel, binds each control to a processor parameter by its ID
 * string, and starts a display-refresh callback that polls the processor's meters. The preset box
 * goes to a PresetBoxController, which is built in the initialiser list but only wired to the box
 * by setupPresetBox. Teardown runs in dependency order: refresh callback, box listener,
 * attachments, then look-and-feel and meters. Layout uses absolute pixel positions in the
 * fixed-size window.
 */
#include "send/editor/TarnwickSendProcessorEditor.h"

#include "resources/SendVornResources.h"
#include "send/editor/SendPresetKind.h"
#include "send/processor/TarnwickSendAudioProcessor.h"
#include "send/widgets/EditorParts.h"
#include "send/widgets/ManualPage.h"
#include "send/widgets/OnScreen.h"

namespace tarnwick::vorn
{
namespace parts = editorParts;

// Draws from the module's own resource table by delegating to the constructor that takes any
// table.
TarnwickSendProcessorEditor::TarnwickSendProcessorEditor(TarnwickSendAudioProcessor& p)
    : TarnwickSendProcessorEditor(p, send::BinaryData::table)
{
}

// presetBox and presetChooser are declared before presets, so they are already built when the
// controller takes references to them.
TarnwickSendProcessorEditor::TarnwickSendProcessorEditor(TarnwickSendAudioProcessor& p,
                                                         const ResourceTable& table)
    : juce::AudioProcessorEditor(p), resources(table),
      presets(p.parameters, sendVornPresetKind(), *this, presetBox, presetChooser),
      audioProcessor(p)
{
    // Must exist before any setup call below, since each one hands this pointer to a control.
    customLookAndFeel = std::make_unique<send::CustomLookAndFeel>(resources);

    // The meters load their images through the table's lookup, so a table given to the second
    // constructor changes them too.
    vuMeter = std::make_unique<VUMeter>(resources.getNamedResource);
    addAndMakeVisible(*vuMeter);
    inputMeter = std::make_unique<InputMeter>(resources.getNamedResource);
    addAndMakeVisible(*inputMeter);

    // Makes the box a visible child and fills its list from the preset folder.
    presets.setupPresetBox(customLookAndFeel.get());

    setupBigKnob(thresholdKnob, {});
    setupBigKnob(makeupKnob, " dB");
    setupSmallKnob(lowShelfGainKnob, " dB");
    setupSmallKnob(lowShelfFreqKnob, " Hz");
    setupSmallKnob(peakGainKnob, " dB");
    setupSmallKnob(peakFreqKnob, " Hz");
    setupSmallKnob(peakQKnob, {});
    setupSmallKnob(highShelfGainKnob, " dB");
    setupSmallKnob(highShelfFreqKnob, " Hz");

    // The gain knobs return to 0 dB even where an attachment is missing.
    for (auto* knob : {&lowShelfGainKnob, &peakGainKnob, &highShelfGainKnob, &makeupKnob})
        knob->setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::altModifier);

    // Styled as a small knob first, then given its own name, a wider value box and whole-number
    // display.
    setupSmallKnob(sendKnob, {});
    sendKnob.setName("SendKnob");
    sendKnob.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 52, 18);
    sendKnob.setNumDecimalPlacesToDisplay(0);

    gateSlider.setSliderStyle(juce::Slider::LinearVertical);
    gateSlider.setName("Gate");
    gateSlider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 52, 16);
    gateSlider.setTextValueSuffix(" dB");
    parts::setValueBoxColours(gateSlider);
    gateSlider.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(gateSlider);

    // Buttons and switches share one setup; the component name is what tells the look-and-feel how
    // to draw each one.
    setupButton(compButton, "CompButton");
    setupButton(eqButton, "EqButton");
    setupButton(preProcessButton, "PreProcessButton");
    setupButton(sendBypassButton, "SendBypassButton");
    setupSwitch(compLimitSwitch, "CompLimitSwitch");
    setupSwitch(directionSwitch, "DirectionSwitch");

    setupLabel(versionLabel, versionText);
    setupLabel(manualLink, "Manual");
    manualLink.onClick = [] { openManualPage(vornManualPage); };

    // Attached after styling, so each attachment sets range and value on a control that already
    // has its value box and suffix.
    attachControls();

    // setSize triggers resized, so every control and both meters must exist before this call.
    setSize(editorWidth, editorHeight);
    parts::useSoftwareRenderer(*this);
    // Started last, once the meters it polls are in place.
    vblankAttachment = juce::VBlankAttachment(this, [this] { refreshMeters(); });
}

TarnwickSendProcessorEditor::~TarnwickSendProcessorEditor()
{
    // Every exception is swallowed so none escapes the destructor.
    try
    {
        // Stopped first so refreshMeters cannot run against meters that are being destroyed.
        vblankAttachment = {};
        // Detaches the controller before the controls go, so no selection callback reaches it
        // during teardown.
        presetBox.removeListener(&presets);

        // Attachments are dropped while the sliders and buttons they point to still exist.
        for (auto* a :
             {&compThresholdAttachment, &compMakeupAttachment, &lowShelfGainAttachment,
              &lowShelfFreqAttachment, &peakGainAttachment, &peakFreqAttachment, &peakQAttachment,
              &highShelfGainAttachment, &highShelfFreqAttachment, &busAttachment, &gateAttachment})
            a->reset();
        for (auto* a : {&compEnabledAttachment, &eqEnabledAttachment, &compLimitAttachment,
                        &compressorFirstAttachment, &preProcessAttachment, &sendBypassAttachment})
            a->reset();

        // Runs before the look-and-feel object is destroyed on the next line, so no child is left
        // pointing at it.
        parts::releaseLookAndFeel(*this, customLookAndFeel.get());
        customLookAndFeel.reset();
        vuMeter.reset();
        inputMeter.reset();
    }
    catch (...)
    {
    }
}

// Big and small knobs differ only in component name and value-box width, 65 against 56 pixels.
void TarnwickSendProcessorEditor::setupBigKnob(juce::Slider& slider, const juce::String& suffix)
{
    setupKnob(slider, "BigKnob", 65, suffix);
}

void TarnwickSendProcessorEditor::setupSmallKnob(juce::Slider& slider, const juce::String& suffix)
{
    setupKnob(slider, "SmallKnob", 56, suffix);
}

void TarnwickSendProcessorEditor::setupKnob(juce::Slider& slider, const char* name,
                                            int textBoxWidth, const juce::String& suffix)
{
    parts::setupKnob(*this, slider, name, textBoxWidth, suffix, customLookAndFeel.get());
}

void TarnwickSendProcessorEditor::setupButton(juce::ToggleButton& toggle, const juce::String& name)
{
    parts::setupToggle(*this, toggle, name, customLookAndFeel.get());
}

// Identical to a button's setup; only the name passed in sets it apart for the look-and-feel.
void TarnwickSendProcessorEditor::setupSwitch(juce::ToggleButton& toggle, const juce::String& name)
{
    setupButton(toggle, name);
}

void TarnwickSendProcessorEditor::setupLabel(juce::Label& label, const juce::String& text)
{
    parts::setupLabel(*this, label, text, customLookAndFeel.get());
}

// Each control is bound by a parameter ID string. An attachment pointer may stay empty, which is
// why the constructor sets the gain knobs' double-click reset directly.
void TarnwickSendProcessorEditor::attachControls()
{
    auto& tree = audioProcessor.parameters;
    auto attachSlider = [&tree](std::unique_ptr<SliderAttachment>& a, const char* id,
                                juce::Slider& s) { parts::attachIfPresent(a, tree, id, s); };
    auto attachButton = [&tree](std::unique_ptr<ButtonAttachment>& a, const char* id,
                                juce::Button& b) { parts::attachIfPresent(a, tree, id, b); };

    attachSlider(compThresholdAttachment, "compThreshold", thresholdKnob);
    attachSlider(compMakeupAttachment, "compMakeup", makeupKnob);
    attachSlider(lowShelfGainAttachment, "lowShelfGain", lowShelfGainKnob);
    attachSlider(lowShelfFreqAttachment, "lowShelfFreq", lowShelfFreqKnob);
    attachSlider(peakGainAttachment, "peakGain", peakGainKnob);
    attachSlider(peakFreqAttachment, "peakFreq", peakFreqKnob);
    attachSlider(peakQAttachment, "peakQ", peakQKnob);
    attachSlider(highShelfGainAttachment, "highShelfGain", highShelfGainKnob);
    attachSlider(highShelfFreqAttachment, "highShelfFreq", highShelfFreqKnob);
    attachSlider(busAttachment, "bus", sendKnob);
    attachSlider(gateAttachment, "gate", gateSlider);

    attachButton(compEnabledAttachment, "compEnabled", compButton);
    attachButton(eqEnabledAttachment, "eqEnabled", eqButton);
    attachButton(compLimitAttachment, "compLimit", compLimitSwitch);
    attachButton(compressorFirstAttachment, "compressorFirst", directionSwitch);
    attachButton(preProcessAttachment, "preProcess", preProcessButton);
    attachButton(sendBypassAttachment, "sendBypass", sendBypassButton);
}

// Layout exceptions are dropped here rather than leaving resized.
void TarnwickSendProcessorEditor::resized()
{
    try
    {
        compButton.setBounds(69, 119, 46, 30);
        thresholdKnob.setBounds(38, 164, 107, 126);
        compLimitSwitch.setBounds(159, 281, 29, 16);
        presetBox.setBounds(217, 112, 202, 24);
        // Null-checked because the destructor resets the meters.
        if (vuMeter != nullptr)
            vuMeter->setBounds(216, 157, 201, 135);
        makeupKnob.setBounds(472, 164, 107, 126);
        eqButton.setBounds(332, 332, 46, 30);
        directionSwitch.setBounds(431, 337, 29, 16);
        lowShelfGainKnob.setBounds(62, 370, 52, 72);
        peakGainKnob.setBounds(228, 370, 52, 72);
        highShelfGainKnob.setBounds(502, 370, 52, 72);
        lowShelfFreqKnob.setBounds(62, 474, 52, 72);
        peakFreqKnob.setBounds(228, 474, 52, 72);
        peakQKnob.setBounds(332, 474, 52, 72);
        highShelfFreqKnob.setBounds(502, 474, 52, 72);
        preProcessButton.setBounds(690, 133, 46, 30);
        sendBypassButton.setBounds(690, 183, 46, 30);
        sendKnob.setBounds(683, 250, 52, 72);
        // The gate's 36-pixel track lies exactly over the meter.
        if (inputMeter != nullptr)
            inputMeter->setBounds(692, 333, 36, 200);
        // The slider starts (52 − 36) / 2 = 8 pixels left of the meter, which centres its track on
        // it. Its 216-pixel height leaves 16 for the value box below the meter's 200.
        gateSlider.setBounds(684, 333, 52, 216);
        // Pinned to the bottom right corner: in the 800 x 600 window it sits at (720, 580).
        versionLabel.setBounds(getWidth() - 80, getHeight() - 20, 72, 15);
        manualLink.setBounds(533, 116, 80, 20);
    }
    catch (const std::exception&)
    {
    }
}

void TarnwickSendProcessorEditor::paint(juce::Graphics& g)
{
    try
    {
        // Exceptions from drawing the named background resource are dropped, as in resized.
        parts::paintBackground(g, *this, backgroundImage, resources.getNamedResource,
                               backgroundResource);
    }
    catch (const std::exception&)
    {
    }
}

bool TarnwickSendProcessorEditor::refreshMeters()
{
    bool changed = false;

    // A meter is polled only while it is on screen, so a hidden editor does no meter work.
    if (vuMeter != nullptr && isOnScreen(*vuMeter))
    {
        // Looked up by ID on every frame; a missing parameter counts as off.
        const auto* compEnabled = audioProcessor.parameters.getRawParameterValue("compEnabled");
        const bool on = compEnabled != nullptr && compEnabled->load() > 0.5f;
        // With the compressor off, the meter is given 0 dB instead of the processor's reading.
        // Using |= keeps the second meter polled even when the first has already changed.
        changed |= vuMeter->setReductionDb(on ? audioProcessor.getDisplayGainReductionDb() : 0.0f);
    }

    if (inputMeter != nullptr && isOnScreen(*inputMeter))
    {
        changed |= inputMeter->setLevelDb(InputMeter::dbForLevel(audioProcessor.getInputLevel()));
    }

    // One flush serves both meters, and an unchanged frame causes no repaint.
    if (changed)
        parts::flushRepaints(*this);
    return changed;
}

void TarnwickSendProcessorEditor::parentHierarchyChanged()
{
    // Reapplied whenever the editor gets a new parent, as the constructor's call can come before
    // the editor has a window.
    parts::useSoftwareRenderer(*this);
}

} // namespace tarnwick::vorn
