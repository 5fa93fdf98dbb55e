// One display refresh of the Receiver VORN editor when nothing changed: what the editor costs
// the message thread at every vertical blank while the audio is steady (meters, sync state,
// audio activity and the lookahead coverage read from the level bus's registry).
#include "receiver/editor/TarnwickReceiverProcessorEditor.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"
#include "tools/testhost/XDisplaySupport.h"

#include <benchmark/benchmark.h>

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

    // Only an editor on screen polls its meters.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError("needs a display");
        return;
    }
    editor.addToDesktop(0);
    editor.setVisible(true);
    editor.refreshMeters();

    for (auto _ : state)
        benchmark::DoNotOptimize(editor.refreshMeters());
}
BENCHMARK(BM_RefreshMetersUnchanged);
} // namespace

int main(int argc, char** argv)
{
    tarnwick::prepareXDisplayForHosting();
    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
