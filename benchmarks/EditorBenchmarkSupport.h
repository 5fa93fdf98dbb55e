#pragma once

// What every editor benchmark needs: an editor of a real processor in a window of its own,
// and a main that prepares the display and the framework.
#include "tools/testhost/XDisplaySupport.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick::bench
{

/** One display refresh of an editor on screen when nothing it shows has changed. */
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
