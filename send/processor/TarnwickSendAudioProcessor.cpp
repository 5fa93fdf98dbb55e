/*
 * Builds the VORN Send's parameter layout, caches typed pointers to its own parameters, and runs
 * each block through the base class plus an equaliser and a compressor. With preProcess on, the
 * DSP runs before publishAndDelay, so the published peaks and the delayed audio both carry the
 * processing; otherwise publishAndDelay runs first and the DSP acts on the delayed audio. Settings
 * are read once per block so both positions use the same values. Every block the compressor's
 * reduction is pushed into a block-indexed delay and stored atomically for the editor, delayed
 * only when the DSP ran before the lookahead.
 */
#include "send/processor/TarnwickSendAudioProcessor.h"

#include "send/editor/TarnwickSendProcessorEditor.h"
#include "send/processor/SendVornParameterIds.h"

namespace tarnwick::vorn
{
namespace
{
using juce::AudioParameterBool;
using juce::AudioParameterFloat;
using juce::NormalisableRange;
using juce::ParameterID;

// The pointer is dereferenced unchecked, so it must be one the constructor found.
bool isOn(const AudioParameterBool* p) noexcept
{
    return p->get();
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout
TarnwickSendAudioProcessor::createParameterLayout()
{
    // The range arguments are start, end, interval and skew; a skew below 1 gives more of the
    // normalised travel to low values, so the frequency controls spread their lower octaves wider.
    auto floatParam = [](const char* id, const char* name, NormalisableRange<float> range,
                         float def) {
        return std::make_unique<AudioParameterFloat>(ParameterID{id, 1}, name, range, def);
    };
    auto boolParam = [](const char* id, const char* name, bool def) {
        return std::make_unique<AudioParameterBool>(ParameterID{id, 1}, name, def);
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Every ID carries version hint 1; the bus and gate come from the shared helpers so both
    // editions name them alike.
    layout.add(
        makeBusParameter("Send  "), makeGateParameter(),
        boolParam(sendIds::compEnabled, "Compressor", false),
        boolParam(sendIds::eqEnabled, "Equalizer", false),
        boolParam(sendIds::compressorFirst, "Compressor First", true),
        boolParam(sendIds::preProcess, "Pre-Process", false),
        boolParam(sendIds::sendBypass, "Send Bypass", false),
        floatParam(sendIds::compThreshold, "Threshold", {0.0f, 100.0f, 0.25f, 1.0f}, 40.0f),
        floatParam(sendIds::compMakeup, "Makeup Gain", {-18.0f, 18.0f, 0.1f, 1.0f}, 0.0f),
        boolParam(sendIds::compLimit, "Limit", false),
        floatParam(sendIds::lowShelfFreq, "Low Shelf Freq", {20.0f, 500.0f, 0.1f, 0.4f}, 100.0f),
        floatParam(sendIds::lowShelfGain, "Low Shelf Gain", {-18.0f, 18.0f, 0.1f, 1.0f}, 0.0f),
        floatParam(sendIds::peakFreq, "Peak Freq", {200.0f, 8000.0f, 1.0f, 0.3f}, 1000.0f),
        floatParam(sendIds::peakGain, "Peak Gain", {-18.0f, 18.0f, 0.1f, 1.0f}, 0.0f),
        floatParam(sendIds::peakQ, "Peak Bandwidth", {0.1f, 10.0f, 0.01f, 0.5f}, 0.7f),
        floatParam(sendIds::highShelfFreq, "High Shelf Freq", {1000.0f, 20000.0f, 1.0f, 0.3f},
                   8000.0f),
        floatParam(sendIds::highShelfGain, "High Shelf Gain", {-18.0f, 18.0f, 0.1f, 1.0f}, 0.0f));
    return layout;
}

// The base constructor builds the parameter tree from the layout before this body runs, so each ID
// looked up here exists as long as the layout and the IDs agree.
TarnwickSendAudioProcessor::TarnwickSendAudioProcessor(const juce::String& busSuffix)
    : SendProcessorBase(createParameterLayout(), busSuffix)
{
    compEnabledParameter = parameterAs<AudioParameterBool>(parameters, sendIds::compEnabled);
    eqEnabledParameter = parameterAs<AudioParameterBool>(parameters, sendIds::eqEnabled);
    compressorFirstParameter =
        parameterAs<AudioParameterBool>(parameters, sendIds::compressorFirst);
    preProcessParameter = parameterAs<AudioParameterBool>(parameters, sendIds::preProcess);
    sendBypassParameter = parameterAs<AudioParameterBool>(parameters, sendIds::sendBypass);
    compThresholdParameter = parameterAs<AudioParameterFloat>(parameters, sendIds::compThreshold);
    compMakeupParameter = parameterAs<AudioParameterFloat>(parameters, sendIds::compMakeup);
    compLimitParameter = parameterAs<AudioParameterBool>(parameters, sendIds::compLimit);
    lowShelfFreqParameter = parameterAs<AudioParameterFloat>(parameters, sendIds::lowShelfFreq);
    lowShelfGainParameter = parameterAs<AudioParameterFloat>(parameters, sendIds::lowShelfGain);
    peakFreqParameter = parameterAs<AudioParameterFloat>(parameters, sendIds::peakFreq);
    peakGainParameter = parameterAs<AudioParameterFloat>(parameters, sendIds::peakGain);
    peakQParameter = parameterAs<AudioParameterFloat>(parameters, sendIds::peakQ);
    highShelfFreqParameter = parameterAs<AudioParameterFloat>(parameters, sendIds::highShelfFreq);
    highShelfGainParameter = parameterAs<AudioParameterFloat>(parameters, sendIds::highShelfGain);
}

juce::AudioProcessorEditor* TarnwickSendAudioProcessor::createEditor()
{
    return new TarnwickSendProcessorEditor(*this);
}

void TarnwickSendAudioProcessor::prepareProcessing(double sampleRate)
{
    // Restarting the delay sets its sample total back to zero, so totals counted before a new rate
    // or block size are never compared with new ones, and the meter starts from no reduction.
    gainReductionDelay.reset();
    displayGainReductionDb.store(0.0f);
    compressor.prepare(sampleRate);
    // At least one channel, so a layout with no inputs still prepares the equaliser.
    equaliser.prepare(sampleRate, std::max(1, getTotalNumInputChannels()));
}

// Taken once per block, so the pre and post positions see the same values even if the host moves a
// parameter during the block.
SendDspSettings TarnwickSendAudioProcessor::readDspSettings() const noexcept
{
    SendDspSettings s;
    s.compEnabled = isOn(compEnabledParameter);
    s.eqEnabled = isOn(eqEnabledParameter);
    s.compressorFirst = isOn(compressorFirstParameter);
    s.compressor = {compThresholdParameter->get(), compMakeupParameter->get(),
                    isOn(compLimitParameter)};
    s.equaliser = {lowShelfFreqParameter->get(), lowShelfGainParameter->get(),
                   peakFreqParameter->get(),     peakGainParameter->get(),
                   peakQParameter->get(),        highShelfFreqParameter->get(),
                   highShelfGainParameter->get()};
    return s;
}

void TarnwickSendAudioProcessor::applySendDsp(juce::AudioBuffer<float>& buffer,
                                              const SendDspSettings& settings) noexcept
{
    tarnwick::applySendDsp(buffer, compressor, equaliser, settings);
}

void TarnwickSendAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    beginBlock(buffer);
    juce::ScopedNoDenormals noDenormals;

    const auto settings = readDspSettings();
    const bool pre = isOn(preProcessParameter);
    if (pre)
        applySendDsp(buffer, settings); // Receivers react to the processed audio

    // With send bypass on, zero levels are published but the audio still goes through the
    // lookahead, so the latency stays as reported.
    publishAndDelay(buffer, isOn(sendBypassParameter));

    // Here the published peaks are those of the unprocessed input.
    if (!pre)
        applySendDsp(buffer, settings);

    // Processed after the delay, the compressor's reduction already lines up
    // with the output; processed before it, the display is delayed to match.
    const float current = compressor.getGainReductionDb();
    // Pushed every block, even when the value is not shown, so the sample total keeps counting and
    // switching preProcess on shows a delayed value at once. At a 480-sample delay with 256-sample
    // blocks, the push at total 768 has target 288 and returns the reduction recorded at 512.
    const float shown = gainReductionDelay.push(buffer.getNumSamples(), current, getDelaySamples());
    // Without preProcess the compressor already ran on delayed audio, so its current reduction
    // lines up with the output.
    displayGainReductionDb.store(pre ? shown : current);
}

} // namespace tarnwick::vorn
