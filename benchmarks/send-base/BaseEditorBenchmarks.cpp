// One display refresh of each base editor when nothing it shows has changed: what an open
// editor costs the message thread at every vertical blank while the audio is steady.
#include "benchmarks/EditorBenchmarkSupport.h"
#include "receiver-base/editor/TarnwickReceiverProcessorEditor.h"
#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"
#include "send-base/editor/TarnwickSendProcessorEditor.h"
#include "send-base/processor/TarnwickSendAudioProcessor.h"

namespace
{
void BM_BaseSendRefreshUnchanged(benchmark::State& state)
{
    tarnwick::bench::refreshUnchanged<tarnwick::base::TarnwickSendAudioProcessor,
                                      tarnwick::base::TarnwickSendProcessorEditor>(state);
}
void BM_BaseReceiverRefreshUnchanged(benchmark::State& state)
{
    tarnwick::bench::refreshUnchanged<tarnwick::base::TarnwickReceiverAudioProcessor,
                                      tarnwick::base::TarnwickReceiverProcessorEditor>(state);
}
BENCHMARK(BM_BaseSendRefreshUnchanged);
BENCHMARK(BM_BaseReceiverRefreshUnchanged);
} // namespace

int main(int argc, char** argv)
{
    return tarnwick::bench::runEditorBenchmarks(argc, argv);
}
