/*
 * Builds test signals through named constructors that each fill part of one set of fields. Each
 * sample is computed from its absolute index, so render only has to move position on. sampleAt
 * picks the formula by kind, with sine and burst sharing one tone helper. A samples source reads a
 * shared decoded buffer that readAudioFile fills from a whole file.
 */
#include "tools/testhost/SignalSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <stdexcept>

namespace tarnwick
{

SignalSource SignalSource::dc(float level)
{
    SignalSource s;
    s.kind = Kind::dc;
    s.amplitude = level;
    return s;
}

SignalSource SignalSource::sine(double frequency, float amplitude)
{
    SignalSource s;
    s.kind = Kind::sine;
    s.frequency = frequency;
    s.amplitude = amplitude;
    return s;
}

SignalSource SignalSource::burst(double frequency, float amplitude, int64_t onSamples,
                                 int64_t offSamples)
{
    // On 0 with off positive is allowed and gives silence; both 0 would leave sampleAt taking a
    // modulo by zero.
    if (onSamples < 0 || offSamples < 0 || onSamples + offSamples == 0)
        throw std::invalid_argument("a burst needs a positive period");
    SignalSource s;
    s.kind = Kind::burst;
    s.frequency = frequency;
    s.amplitude = amplitude;
    s.onSamples = onSamples;
    s.offSamples = offSamples;
    return s;
}

SignalSource SignalSource::ramp(float step)
{
    SignalSource s;
    s.kind = Kind::ramp;
    s.amplitude = step;
    return s;
}

SignalSource SignalSource::samples(std::shared_ptr<const juce::AudioBuffer<float>> file,
                                   int channel)
{
    if (file == nullptr || file->getNumChannels() == 0)
        throw std::invalid_argument("no audio to play");
    SignalSource s;
    s.kind = Kind::samples;
    // A channel beyond the file's count reads its last channel, e.g. channel 3 of a stereo file
    // reads channel 1.
    s.fileChannel = std::min(channel, file->getNumChannels() - 1);
    s.file = std::move(file);
    return s;
}

float SignalSource::sampleAt(int64_t n, double sampleRate) const
{
    auto tone = [&](int64_t k)
    {
        // Frequency 0 gives a constant amplitude instead of sin(0), which would be zero.
        if (frequency == 0.0)
            return amplitude;
        // The phase comes from the sample index alone: at 1000 Hz and 48000 Hz, sample 12 is
        // amplitude * sin(2π·0.25), which equals amplitude.
        return (float) (amplitude * std::sin(juce::MathConstants<double>::twoPi * frequency *
                                             (double) k / sampleRate));
    };

    switch (kind)
    {
    case Kind::silence:
        return 0.0f;
    case Kind::dc:
        return amplitude;
    case Kind::sine:
        return tone(n);
    case Kind::burst:
    {
        // With on 3 and off 2, n 7 gives k 2, which is tone(2); n 8 gives k 3, which is silence.
        // The tone uses k, so each burst restarts at phase 0.
        const int64_t k = n % (onSamples + offSamples);
        return k < onSamples ? tone(k) : 0.0f;
    }
    case Kind::ramp:
        // With step 0.001, samples run 0.001, 0.002, 0.003 and so on.
        return amplitude * (float) (n + 1);
    case Kind::samples:
        // Past the end of the file the source gives silence.
        return n < file->getNumSamples() ? file->getSample(fileChannel, (int) n) : 0.0f;
    }
    return 0.0f;
}

void SignalSource::render(float* destination, int numSamples, double sampleRate)
{
    for (int i = 0; i < numSamples; ++i)
        destination[i] = sampleAt(position + i, sampleRate);
    position += numSamples;
}

std::shared_ptr<const juce::AudioBuffer<float>> readAudioFile(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        throw std::runtime_error(
            ("cannot read audio from " + file.getFullPathName()).toStdString());

    // Decodes the whole file into memory; the length is narrowed to int for the buffer and for
    // read.
    auto audio = std::make_shared<juce::AudioBuffer<float>>((int) reader->numChannels,
                                                            (int) reader->lengthInSamples);
    reader->read(audio.get(), 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}

} // namespace tarnwick
