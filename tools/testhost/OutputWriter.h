#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace juce
{
class AudioFormatWriter;
}

namespace tarnwick
{

// Writes processed blocks to a file: a 32-bit float WAV, or raw interleaved 32-bit
// little-endian floats with no header. Throws std::runtime_error when the file cannot
// be opened; the file is complete once the writer is destroyed.
class OutputWriter
{
public:
    enum class Format
    {
        wav,
        raw,
    };

    OutputWriter(const juce::File& file, Format format, double sampleRate, int numChannels);
    ~OutputWriter();

    // Writes the first numChannels channels of the buffer.
    void write(const juce::AudioBuffer<float>& buffer);

private:
    int numChannels;
    std::unique_ptr<juce::AudioFormatWriter> wavWriter;
    std::unique_ptr<juce::FileOutputStream> rawStream;
};

} // namespace tarnwick
