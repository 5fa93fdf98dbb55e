// One display refresh of each base editor when nothing it shows has changed: what an open
// editor costs the message thread at every vertical blank while the audio is steady.
#include "benchmarks/support/EditorRefreshBenchmark.h"
#include "receiver-base/editor/TarnwickReceiverProcessorEditor.h"
#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"
#include "send-base/editor/TarnwickSendProcessorEditor.h"
#include "send-base/processor/TarnwickSendAudioProcessor.h"

namespace
{
void BM_BaseSendRefreshUnchanged(benchmark::State& state)
{
    tarnwick::base::TarnwickSendAudioProcessor processor;
    tarnwick::base::TarnwickSendProcessorEditor editor(processor);
    tarnwick::bench::timeUnchangedRefresh(state, editor);
}
void BM_BaseReceiverRefreshUnchanged(benchmark::State& state)
{
    tarnwick::base::TarnwickReceiverAudioProcessor processor;
    tarnwick::base::TarnwickReceiverProcessorEditor editor(processor);
    tarnwick::bench::timeUnchangedRefresh(state, editor);
}
BENCHMARK(BM_BaseSendRefreshUnchanged);
BENCHMARK(BM_BaseReceiverRefreshUnchanged);
} // namespace

int main(int argc, char** argv)
{
    return tarnwick::bench::runEditorBenchmarks(argc, argv);
}
