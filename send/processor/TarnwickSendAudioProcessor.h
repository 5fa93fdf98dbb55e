#pragma once

#include "send/dsp/SendDsp.h"
#include "send/processor/GainReductionDelay.h"
#include "send/processor/SendProcessorBase.h"

namespace tarnwick::vorn
{

/**
    The VORN Send: the Send core plus an equaliser and a compressor on its own
    audio, run before the level is measured ("preProcess") or on the delayed
    audio, a send bypass that publishes silence, and a gain-reduction meter.
*/
class TarnwickSendAudioProcessor : public SendProcessorBase
{
public:
    /** On the real level bus unless a test gives a bus of its own. */
    explicit TarnwickSendAudioProcessor(
        const juce::String& busSuffix = SharedAudioBus::defaultSuffix);
    ~TarnwickSendAudioProcessor() override = default;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override { return "SEND+TarnwickVORN"; }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using SendProcessorBase::processBlock;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    /** Gain reduction in dB for the editor's meter, aligned with the output. */
    float getDisplayGainReductionDb() const noexcept { return displayGainReductionDb.load(); }

private:
    void prepareProcessing(double sampleRate) override;
    void showBypassed() noexcept override { displayGainReductionDb.store(0.0f); }

    SendDspSettings readDspSettings() const noexcept;
    void applySendDsp(juce::AudioBuffer<float>& buffer, const SendDspSettings& settings) noexcept;

    TriggerCompressor compressor;
    TriggerEqualiser equaliser;
    GainReductionDelay gainReductionDelay;
    std::atomic<float> displayGainReductionDb{0.0f};

    juce::AudioParameterBool* compEnabledParameter = nullptr;
    juce::AudioParameterBool* eqEnabledParameter = nullptr;
    juce::AudioParameterBool* compressorFirstParameter = nullptr;
    juce::AudioParameterBool* preProcessParameter = nullptr;
    juce::AudioParameterBool* sendBypassParameter = nullptr;
    juce::AudioParameterFloat* compThresholdParameter = nullptr;
    juce::AudioParameterFloat* compMakeupParameter = nullptr;
    juce::AudioParameterBool* compLimitParameter = nullptr;
    juce::AudioParameterFloat* lowShelfFreqParameter = nullptr;
    juce::AudioParameterFloat* lowShelfGainParameter = nullptr;
    juce::AudioParameterFloat* peakFreqParameter = nullptr;
    juce::AudioParameterFloat* peakGainParameter = nullptr;
    juce::AudioParameterFloat* peakQParameter = nullptr;
    juce::AudioParameterFloat* highShelfFreqParameter = nullptr;
    juce::AudioParameterFloat* highShelfGainParameter = nullptr;
};

} // namespace tarnwick::vorn
