// One display refresh of the Send VORN editor when no meter frame changes: what the editor
// costs the message thread at every vertical blank while the audio is steady.
#include "send/editor/TarnwickSendProcessorEditor.h"
#include "send/processor/TarnwickSendAudioProcessor.h"
#include "tools/testhost/XDisplaySupport.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_RefreshMetersUnchanged(benchmark::State& state)
{
    tarnwick::vorn::TarnwickSendAudioProcessor processor;
    tarnwick::vorn::TarnwickSendProcessorEditor editor(processor);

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
