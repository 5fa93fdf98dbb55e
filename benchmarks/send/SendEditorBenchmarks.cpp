// One display refresh of the Send VORN editor when no meter frame changes: what the editor
// costs the message thread at every vertical blank while the audio is steady.
#include "benchmarks/support/EditorRefreshBenchmark.h"
#include "send/editor/TarnwickSendProcessorEditor.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

namespace
{
void BM_RefreshMetersUnchanged(benchmark::State& state)
{
    tarnwick::vorn::TarnwickSendAudioProcessor processor;
    tarnwick::vorn::TarnwickSendProcessorEditor editor(processor);
    tarnwick::bench::timeUnchangedRefresh(state, editor);
}
BENCHMARK(BM_RefreshMetersUnchanged);
} // namespace

int main(int argc, char** argv)
{
    return tarnwick::bench::runEditorBenchmarks(argc, argv);
}
