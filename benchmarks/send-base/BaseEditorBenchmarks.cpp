// One display refresh of each base editor when nothing it shows has changed: what an open
// editor costs the message thread at every vertical blank while the audio is steady.
#include "receiver-base/editor/TarnwickReceiverProcessorEditor.h"
#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"
#include "send-base/editor/TarnwickSendProcessorEditor.h"
#include "send-base/processor/TarnwickSendAudioProcessor.h"
#include "tools/testhost/XDisplaySupport.h"

#include <benchmark/benchmark.h>

namespace
{
template <typename Processor, typename Editor> void refreshUnchanged(benchmark::State& state)
{
    Processor processor;
    Editor editor(processor);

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

void BM_BaseSendRefreshUnchanged(benchmark::State& state)
{
    refreshUnchanged<tarnwick::base::TarnwickSendAudioProcessor,
                     tarnwick::base::TarnwickSendProcessorEditor>(state);
}
void BM_BaseReceiverRefreshUnchanged(benchmark::State& state)
{
    refreshUnchanged<tarnwick::base::TarnwickReceiverAudioProcessor,
                     tarnwick::base::TarnwickReceiverProcessorEditor>(state);
}
BENCHMARK(BM_BaseSendRefreshUnchanged);
BENCHMARK(BM_BaseReceiverRefreshUnchanged);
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
