// One display refresh of the Receiver VORN editor when nothing changed: what the editor costs
// the message thread at every vertical blank while the audio is steady (meters, sync state,
// audio activity and the lookahead coverage read from the level bus's registry).
#include "benchmarks/support/EditorRefreshBenchmark.h"
#include "receiver/editor/TarnwickReceiverProcessorEditor.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"

namespace
{
void BM_RefreshMetersUnchanged(benchmark::State& state)
{
    tarnwick::vorn::TarnwickReceiverAudioProcessor processor;
    // A lookahead that needs covering, on a Receiver that has run: the refresh walks the
    // registry for Sends. Past the idle time the box stays as it is.
    auto* lookahead = processor.parameters.getParameter("lookahead");
    lookahead->setValueNotifyingHost(lookahead->convertTo0to1(2.0f));
    processor.setPlayConfigDetails(2, 2, 48000.0, 512);
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    juce::Thread::sleep(300);
    tarnwick::vorn::TarnwickReceiverProcessorEditor editor(processor);

    tarnwick::bench::timeUnchangedRefresh(state, editor);
}
BENCHMARK(BM_RefreshMetersUnchanged);
} // namespace

int main(int argc, char** argv)
{
    return tarnwick::bench::runEditorBenchmarks(argc, argv);
}
