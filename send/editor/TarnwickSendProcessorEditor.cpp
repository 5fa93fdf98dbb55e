#include "send/editor/TarnwickSendProcessorEditor.h"

#include "resources/SendVornResources.h"
#include "send/processor/TarnwickSendAudioProcessor.h"
#include "send/widgets/ManualPage.h"
#include "send/widgets/OnScreen.h"

#include <cmath>

namespace tarnwick::vorn
{
namespace
{
constexpr juce::uint32 transparent = 0x00000000;
constexpr juce::uint32 valueBoxBackground = 0xff1a1a1a;
} // namespace

TarnwickSendProcessorEditor::TarnwickSendProcessorEditor(TarnwickSendAudioProcessor& p)
    : TarnwickSendProcessorEditor(p, send::BinaryData::table)
{
}

TarnwickSendProcessorEditor::TarnwickSendProcessorEditor(TarnwickSendAudioProcessor& p,
                                                         const ResourceTable& table)
    : juce::AudioProcessorEditor(p), resources(table),
      presets(p.parameters, sendVornPresetKind(), *this, presetBox, presetChooser),
      background(table.getNamedResource, backgroundResource, EditorBackground::Undecodable::fill),
      audioProcessor(p)
{
    customLookAndFeel = std::make_unique<send::CustomLookAndFeel>(resources);

    vuMeter = std::make_unique<VUMeter>(resources.getNamedResource);
    addAndMakeVisible(*vuMeter);
    inputMeter = std::make_unique<InputMeter>(resources.getNamedResource);
    addAndMakeVisible(*inputMeter);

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

    setupSmallKnob(sendKnob, {});
    sendKnob.setName("SendKnob");
    sendKnob.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 52, 18);
    sendKnob.setNumDecimalPlacesToDisplay(0);

    gateSlider.setSliderStyle(juce::Slider::LinearVertical);
    gateSlider.setName("Gate");
    gateSlider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 52, 16);
    gateSlider.setTextValueSuffix(" dB");
    gateSlider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(transparent));
    gateSlider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(valueBoxBackground));
    gateSlider.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(gateSlider);

    setupButton(compButton, "CompButton");
    setupButton(eqButton, "EqButton");
    setupButton(preProcessButton, "PreProcessButton");
    setupButton(sendBypassButton, "SendBypassButton");
    setupSwitch(compLimitSwitch, "CompLimitSwitch");
    setupSwitch(directionSwitch, "DirectionSwitch");

    setupLabel(versionLabel, versionText);
    setupLabel(manualLink, "Manual");
    manualLink.onClick = [] { openManualPage(vornManualPage); };

    attachControls();

    setSize(editorWidth, editorHeight);
    useSoftwareRenderer(*this);
    vblankAttachment = juce::VBlankAttachment(this, [this] { refreshMeters(); });
}

TarnwickSendProcessorEditor::~TarnwickSendProcessorEditor()
{
    try
    {
        vblankAttachment = {};
        presetBox.removeListener(&presets);

        for (auto* a :
             {&compThresholdAttachment, &compMakeupAttachment, &lowShelfGainAttachment,
              &lowShelfFreqAttachment, &peakGainAttachment, &peakFreqAttachment, &peakQAttachment,
              &highShelfGainAttachment, &highShelfFreqAttachment, &busAttachment, &gateAttachment})
            a->reset();
        for (auto* a : {&compEnabledAttachment, &eqEnabledAttachment, &compLimitAttachment,
                        &compressorFirstAttachment, &preProcessAttachment, &sendBypassAttachment})
            a->reset();

        releaseLookAndFeel(*this, std::move(customLookAndFeel));
        vuMeter.reset();
        inputMeter.reset();
    }
    catch (...)
    {
    }
}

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
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.setName(name);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, textBoxWidth, 18);
    slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(transparent));
    slider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(valueBoxBackground));
    if (suffix.isNotEmpty())
        slider.setTextValueSuffix(suffix);
    slider.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(slider);
}

void TarnwickSendProcessorEditor::setupButton(juce::ToggleButton& toggle, const juce::String& name)
{
    toggle.setName(name);
    toggle.setClickingTogglesState(true);
    toggle.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(toggle);
}

void TarnwickSendProcessorEditor::setupSwitch(juce::ToggleButton& toggle, const juce::String& name)
{
    setupButton(toggle, name);
}

void TarnwickSendProcessorEditor::setupLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(label);
}

void TarnwickSendProcessorEditor::attachControls()
{
    auto& tree = audioProcessor.parameters;
    // A parameter the processor lacks leaves its control unattached.
    auto attachSlider =
        [&tree](std::unique_ptr<SliderAttachment>& a, const char* id, juce::Slider& s)
    {
        if (tree.getParameter(id) != nullptr)
            a = std::make_unique<SliderAttachment>(tree, id, s);
    };
    auto attachButton =
        [&tree](std::unique_ptr<ButtonAttachment>& a, const char* id, juce::Button& b)
    {
        if (tree.getParameter(id) != nullptr)
            a = std::make_unique<ButtonAttachment>(tree, id, b);
    };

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

void TarnwickSendProcessorEditor::resized()
{
    try
    {
        compButton.setBounds(69, 119, 46, 30);
        thresholdKnob.setBounds(38, 164, 107, 126);
        compLimitSwitch.setBounds(159, 281, 29, 16);
        presetBox.setBounds(217, 112, 202, 24);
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
        gateSlider.setBounds(684, 333, 52, 216);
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
        background.paint(g, *this);
    }
    catch (const std::exception&)
    {
    }
}

bool TarnwickSendProcessorEditor::refreshMeters()
{
    bool changed = false;

    if (vuMeter != nullptr && isOnScreen(*vuMeter))
    {
        const auto* compEnabled = audioProcessor.parameters.getRawParameterValue("compEnabled");
        const bool on = compEnabled != nullptr && compEnabled->load() > 0.5f;
        changed |= vuMeter->setReductionDb(on ? audioProcessor.getDisplayGainReductionDb() : 0.0f);
    }

    if (inputMeter != nullptr && isOnScreen(*inputMeter))
    {
        const float level = audioProcessor.getInputLevel();
        const float db = level > 0.0f ? std::max(20.0f * std::log10(level), InputMeter::minDb)
                                      : InputMeter::minDb;
        changed |= inputMeter->setLevelDb(db);
    }

    if (changed)
        flushPendingRepaints(*this);
    return changed;
}

void TarnwickSendProcessorEditor::parentHierarchyChanged()
{
    useSoftwareRenderer(*this);
}

} // namespace tarnwick::vorn
