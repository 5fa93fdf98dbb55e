/*
 * Builds and runs the base Send editor. The constructor makes the look-and-feel first, because
 * setupSlider and setupLabel attach it. It then makes the bus selector, the input meter and the
 * gate widgets, all drawing from one resource table, and registers refreshMeters for every display
 * refresh. refreshMeters converts the processor's input level to decibels and flushes repaints
 * only when the meter's frame changed. The destructor tears down in reverse, ending with the
 * look-and-feel once no child uses it.
 */
#include "send-base/editor/TarnwickSendProcessorEditor.h"

#include "resources/SendBaseResources.h"
#include "send-base/processor/TarnwickSendAudioProcessor.h"
#include "send/widgets/OnScreen.h"

#include <cmath>

namespace tarnwick::base
{

// Uses this module's own generated resource table.
TarnwickSendProcessorEditor::TarnwickSendProcessorEditor(TarnwickSendAudioProcessor& p)
    : TarnwickSendProcessorEditor(p, send::BinaryData::table)
{
}

TarnwickSendProcessorEditor::TarnwickSendProcessorEditor(TarnwickSendAudioProcessor& p,
                                                         const ResourceTable& table)
    : juce::AudioProcessorEditor(p), resources(table), audioProcessor(p)
{
    customLookAndFeel = std::make_unique<send::CustomLookAndFeel>(resources);

    sendSelector = std::make_unique<SendSelectorComponent>(p.parameters, "bus");
    sendSelector->setLookAndFeel(customLookAndFeel.get());
    addAndMakeVisible(*sendSelector);

    inputMeter = std::make_unique<InputMeter>(resources.getNamedResource);
    addAndMakeVisible(*inputMeter);

    setupSlider(gateSlider, "Gate");
    setupLabel(gateLabel, "GATE");
    // The attachment is made only when the processor has a "gate" parameter; otherwise the slider
    // keeps the range setupSlider gave it.
    if (p.parameters.getParameter("gate") != nullptr)
        gateAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            p.parameters, "gate", gateSlider);
    setupLabel(versionLabel, versionText);

    setSize(editorWidth, editorHeight);
    editorParts::useSoftwareRenderer(*this);
    // Registered last, once every widget it reads exists.
    vblankAttachment = juce::VBlankAttachment(this, [this] { refreshMeters(); });
}

TarnwickSendProcessorEditor::~TarnwickSendProcessorEditor()
{
    try
    {
        // Stops the refresh callback first, so refreshMeters cannot run while members are being
        // destroyed.
        vblankAttachment = {};
        gateAttachment.reset();
        if (sendSelector != nullptr)
            sendSelector->setLookAndFeel(nullptr);
        // Detaches every child from the look-and-feel before it is destroyed below.
        for (juce::Component* c :
             std::initializer_list<juce::Component*>{&gateSlider, &gateLabel, &versionLabel})
            c->setLookAndFeel(nullptr);
        inputMeter.reset();
        sendSelector.reset();
        customLookAndFeel.reset();
    }
    catch (const std::exception&)
    {
    }
}

void TarnwickSendProcessorEditor::setupSlider(juce::Slider& slider, const juce::String& name)
{
    try
    {
        slider.setSliderStyle(juce::Slider::LinearVertical);
        slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 70, 16);
        // Continuous from -60 to 0 dB; an interval of 0 means no snapping.
        slider.setRange(-60.0, 0.0, 0.0);
        slider.setTextValueSuffix(" dB");
        slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000));
        slider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0xff1a1a1a));
        slider.setName(name);
        slider.setLookAndFeel(customLookAndFeel.get());
        addAndMakeVisible(slider);
    }
    catch (const std::exception&)
    {
    }
}

void TarnwickSendProcessorEditor::setupLabel(juce::Label& label, const juce::String& text)
{
    try
    {
        label.setText(text, juce::dontSendNotification);
        label.setJustificationType(juce::Justification::centred);
        label.setLookAndFeel(customLookAndFeel.get());
        addAndMakeVisible(label);
    }
    catch (const std::exception&)
    {
    }
}

void TarnwickSendProcessorEditor::resized()
{
    try
    {
        const int w = getWidth(), h = getHeight();
        // With the 333-pixel width, 333 / 2 - 124 = 42, so the 249-pixel selector leaves 42 pixels
        // on either side.
        if (sendSelector != nullptr)
            sendSelector->setBounds(w / 2 - 124, 138, 249, 60);
        // The gate's 40-pixel track lies exactly over the meter.
        if (inputMeter != nullptr)
            inputMeter->setBounds(145, 256, 40, 224);
        // The slider is 16 pixels taller than the meter (240 against 224), the height of the text
        // box that setupSlider puts below its track.
        gateSlider.setBounds(125, 256, 80, 240);
        gateLabel.setBounds(gateSlider.getX(), gateSlider.getBottom() + 4, 80, 20);
        versionLabel.setBounds(w - 80, h - 20, 70, 15);
    }
    catch (const std::exception&)
    {
    }
}

void TarnwickSendProcessorEditor::paint(juce::Graphics& g)
{
    editorParts::paintBackground(g, *this, backgroundImage, resources.getNamedResource,
                                 backgroundResource);
}

bool TarnwickSendProcessorEditor::refreshMeters()
{
    if (inputMeter == nullptr || !isOnScreen(*inputMeter))
        return false;

    const float level = audioProcessor.getInputLevel();
    // A level of 0.5 gives 20 log10(0.5), about -6 dB; zero or negative levels, whose logarithm is
    // undefined, and anything below the floor read as InputMeter::minDb.
    const float db =
        level > 0.0f ? std::max(20.0f * std::log10(level), InputMeter::minDb) : InputMeter::minDb;
    // No flush when the meter's shown frame did not change.
    if (!inputMeter->setLevelDb(db))
        return false;

    editorParts::flushRepaints(*this);
    return true;
}

void TarnwickSendProcessorEditor::parentHierarchyChanged()
{
    editorParts::useSoftwareRenderer(*this);
}

} // namespace tarnwick::base
