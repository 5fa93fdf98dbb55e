#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace tarnwick
{

// A test signal for one channel, rendered block after block without a seam: sample n of
// the signal is a pure function of n (counted from its start) and the sample rate, so a
// test can compute exactly the samples the host fed in.
class SignalSource
{
public:
    SignalSource() = default; // silence

    static SignalSource dc(float level);
    // amplitude * sin(2 pi frequency n / sampleRate)
    static SignalSource sine(double frequency, float amplitude);
    // Repeats onSamples of a tone (restarting at phase 0; a constant amplitude when the
    // frequency is 0) and then offSamples of silence.
    static SignalSource burst(double frequency, float amplitude, int64_t onSamples,
                              int64_t offSamples);
    // step * (n + 1): every sample different and none zero, so shifts are easy to read.
    static SignalSource ramp(float step);
    // One channel of a decoded file, played once and then silence.
    static SignalSource samples(std::shared_ptr<const juce::AudioBuffer<float>> file, int channel);

    void render(float* destination, int numSamples, double sampleRate);
    // Sample n of the signal, without moving it on.
    float sampleAt(int64_t n, double sampleRate) const;
    void restart() { position = 0; }
    int64_t getPosition() const { return position; }

private:
    enum class Kind
    {
        silence,
        dc,
        sine,
        burst,
        ramp,
        samples,
    };

    Kind kind = Kind::silence;
    double frequency = 0.0;
    float amplitude = 0.0f;
    int64_t onSamples = 0;
    int64_t offSamples = 0;
    std::shared_ptr<const juce::AudioBuffer<float>> file;
    int fileChannel = 0;
    int64_t position = 0;
};

// Decodes a WAV (or AIFF) file; throws std::runtime_error when it cannot.
std::shared_ptr<const juce::AudioBuffer<float>> readAudioFile(const juce::File& file);

} // namespace tarnwick
