/*
 * Sends blocks either to a JUCE WAV writer or straight to a file stream, choosing once in the
 * constructor; exactly one of wavWriter and rawStream is set, and write branches on which. The
 * file is opened and truncated first in both cases.
 */
#include "tools/testhost/OutputWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <stdexcept>

namespace tarnwick
{

OutputWriter::OutputWriter(const juce::File& file, Format format, double sampleRate, int channels)
    : numChannels(channels)
{
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    // Rewinding and truncating drop any older content, since FileOutputStream opens at the end of
    // an existing file.
    if (!stream->openedOk() || !stream->setPosition(0) || !stream->truncate().wasOk())
        throw std::runtime_error(("cannot write " + file.getFullPathName()).toStdString());

    if (format == Format::raw)
    {
        rawStream = std::move(stream);
        return;
    }

    juce::WavAudioFormat wav;
    // 32 bits makes the writer store IEEE floats, so the output is bit-exact.
    wavWriter.reset(
        wav.createWriterFor(stream.get(), sampleRate, (unsigned int) channels, 32, {}, 0));
    if (wavWriter == nullptr)
        throw std::runtime_error(("cannot write WAV to " + file.getFullPathName()).toStdString());
    // Released only once the writer exists; if creation fails, stream still owns the file and
    // closes it.
    stream.release(); // now owned by the writer
}

OutputWriter::~OutputWriter() = default;

void OutputWriter::write(const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    if (wavWriter != nullptr)
    {
        wavWriter->writeFromAudioSampleBuffer(buffer, 0, n);
        return;
    }
    // Interleaved frame by frame: with 2 channels the order is L0 R0 L1 R1. writeFloat stores
    // little-endian.
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < numChannels; ++c)
            rawStream->writeFloat(buffer.getSample(c, i));
}

} // namespace tarnwick
