#pragma once

#include "tools/testhost/XDisplaySupport.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick::bench
{

/** Times one display refresh of the editor when nothing changes. Only an editor on screen
    polls its meters, so it is put in a window of its own; without a display the benchmark
    reports an error. */
template <typename Editor> void timeUnchangedRefresh(benchmark::State& state, Editor& editor)
{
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

/** The main of an editor benchmark: the framework's GUI side up, safe under a display. */
inline int runEditorBenchmarks(int argc, char** argv)
{
    prepareXDisplayForHosting();
    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tarnwick::bench
