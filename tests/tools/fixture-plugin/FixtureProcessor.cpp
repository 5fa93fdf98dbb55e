// The test host's fixture plug-in. In "Audio" mode it delays its input by "latency"
// samples and scales it by "gain"; in "Position" mode it writes what the play head says
// into every sample of the block: channel 0 the time in samples, channel 1 the time in
// seconds times the sample rate, rounded (-1 where the play head gives no such value).
// The latency parameter is reported at once and reaches the delay only at the
// next prepareToPlay.
// Its editor is FixtureEditor.
#include "FixtureEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace tarnwick::fixture
{
namespace
{
// The largest latency the parameter allows; the delay ring holds delay + 1 frames.
constexpr int maxLatency = 256;

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    using namespace juce;
    // gain runs 0..4 with default 1, latency 0..256 with default 37, and mode is a choice with
    // index 0 for Audio.
    return {std::make_unique<AudioParameterFloat>(ParameterID{"gain", 1}, "Gain",
                                                  NormalisableRange<float>(0.0f, 4.0f), 1.0f),
            std::make_unique<AudioParameterInt>(ParameterID{"latency", 1}, "Latency", 0, maxLatency,
                                                37),
            std::make_unique<AudioParameterChoice>(ParameterID{"mode", 1}, "Mode",
                                                   StringArray{"Audio", "Position"}, 0)};
}
} // namespace

class FixtureProcessor final : public juce::AudioProcessor,
                               private juce::AudioProcessorValueTreeState::Listener
{
public:
    FixtureProcessor()
        : AudioProcessor(BusesProperties()
                             .withInput("Input", juce::AudioChannelSet::stereo())
                             .withOutput("Output", juce::AudioChannelSet::stereo())),
          state(*this, nullptr, "Fixture", createLayout())
    {
        // These point into the state's atomics and are read lock-free on the audio thread; they
        // stay valid while state lives.
        gain = state.getRawParameterValue("gain");
        latency = state.getRawParameterValue("latency");
        mode = state.getRawParameterValue("mode");
        // The default latency of 37 is reported from construction on, before any prepare.
        setLatencySamples((int) latency->load());
        // Every latency change is reported at once through parameterChanged, while the delay
        // itself changes only at prepareToPlay.
        state.addParameterListener("latency", this);
    }

    ~FixtureProcessor() override { state.removeParameterListener("latency", this); }

    const juce::String getName() const override { return "Tarnwick Test Fixture"; }

    bool isBusesLayoutSupported(const BusesLayout& layout) const override
    {
        const auto out = layout.getMainOutputChannelSet();
        // Input and output must match and be mono or stereo, so a 3-channel request is refused.
        return out == layout.getMainInputChannelSet() &&
               (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
    }

    void prepareToPlay(double, int) override
    {
        delay = (int) latency->load();
        // A length of delay + 1 keeps the read index one wrap away at most. With delay 37 the
        // length is 38, and at w = 0 the read index is 1, the frame written 37 steps earlier; with
        // delay 0 the current frame passes straight through.
        ring.setSize(2, delay + 1);
        ring.clear();
        writePos = 0;
        setLatencySamples(delay);
    }

    void releaseResources() override {}

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const int n = buffer.getNumSamples();
        // The choice's raw value is its index, so 1 selects Position.
        if (mode->load() >= 0.5f)
        {
            writePosition(buffer);
            return;
        }

        const float g = gain->load();
        const int length = ring.getNumSamples();
        // A mono buffer uses only ring channel 0.
        const int channels = std::min(buffer.getNumChannels(), ring.getNumChannels());
        for (int c = 0; c < channels; ++c)
        {
            auto* data = buffer.getWritePointer(c);
            auto* store = ring.getWritePointer(c);
            // Every channel starts from the same writePos, so channels stay aligned; the position
            // advances once after all channels.
            int w = writePos;
            for (int i = 0; i < n; ++i)
            {
                // The write comes before the read so a zero delay returns the current input
                // sample.
                store[w] = data[i];
                const int r = w - delay < 0 ? w - delay + length : w - delay;
                data[i] = g * store[r];
                w = w + 1 == length ? 0 : w + 1;
            }
        }
        // The modulo handles blocks longer than the ring.
        writePos = (writePos + n) % length;
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new FixtureEditor(*this, state); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& data) override
    {
        // The whole parameter tree is saved as XML in JUCE's binary wrapper.
        if (auto xml = state.copyState().createXml())
            copyXmlToBinary(*xml, data);
    }

    void setStateInformation(const void* data, int size) override
    {
        // Data that is not XML with a Fixture root is ignored, leaving the parameters as they are.
        if (auto xml = getXmlFromBinary(data, size); xml != nullptr && xml->hasTagName("Fixture"))
            state.replaceState(juce::ValueTree::fromXml(*xml));
    }

private:
    void parameterChanged(const juce::String&, float newValue) override
    {
        // Listens only to "latency", so newValue is the latency in samples.
        setLatencySamples((int) newValue);
    }

    void writePosition(juce::AudioBuffer<float>& buffer)
    {
        // -1 marks a value the play head does not give.
        float samples = -1.0f;
        float seconds = -1.0f;
        if (auto* head = getPlayHead())
        {
            if (const auto position = head->getPosition())
            {
                if (const auto time = position->getTimeInSamples())
                    samples = (float) *time;
                if (const auto time = position->getTimeInSeconds())
                    seconds = (float) std::llrint(*time * getSampleRate());
            }
        }
        const float values[] = {samples, seconds};
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), values[std::min(c, 1)],
                                              buffer.getNumSamples());
    }

    juce::AudioProcessorValueTreeState state;
    std::atomic<float>* gain = nullptr;
    std::atomic<float>* latency = nullptr;
    std::atomic<float>* mode = nullptr;
    juce::AudioBuffer<float> ring;
    int delay = 0;
    int writePos = 0;
};

} // namespace tarnwick::fixture

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plug-in entry point; each call returns a new instance for the host to own.
    return new tarnwick::fixture::FixtureProcessor();
}
