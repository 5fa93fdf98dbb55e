// One display refresh of the Send VORN editor when no meter frame changes: what the editor
// costs the message thread at every vertical blank while the audio is steady.
#include "benchmarks/EditorBenchmarkSupport.h"
#include "send/editor/TarnwickSendProcessorEditor.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

namespace
{
void BM_RefreshMetersUnchanged(benchmark::State& state)
{
    tarnwick::bench::refreshUnchanged<tarnwick::vorn::TarnwickSendAudioProcessor,
                                      tarnwick::vorn::TarnwickSendProcessorEditor>(state);
}
BENCHMARK(BM_RefreshMetersUnchanged);
} // namespace

int main(int argc, char** argv)
{
    return tarnwick::bench::runEditorBenchmarks(argc, argv);
}
