// The console host as later tests use it: a child process running a command script.
#include "HostedEditorSupport.h"
#include "tests/tools/TestSupport.h"
#include "tests/tools/fixture-plugin/FixtureEditorLayout.h"
#include "tools/testhost/SignalSource.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <map>

namespace tarnwick
{
namespace
{
// The outcome of one host run. exitCode stays -1 when the process could not be started.
struct HostRun
{
    int exitCode = -1;
    juce::StringArray lines;
    std::map<juce::String, juce::String> values; // key=value lines; the last one wins

    juce::String operator[](const juce::String& key) const
    {
        const auto found = values.find(key);
        // A missing key returns a placeholder that no expected value equals, so the failure
        // message names the key.
        return found != values.end() ? found->second : juce::String("<missing " + key + ">");
    }
};

class TestHostProgram : public ::testing::Test
{
protected:
    // Runs the script in a scratch folder, with the fixture's bundle as $FIXTURE.
    HostRun runScript(const juce::String& script)
    {
        const auto file = folder.getChildFile("script.txt");
        // The script goes to a file because the host takes its path as the only argument besides
        // the program.
        file.replaceWithText(script.replace("$FIXTURE", test::fixtureBundle().getFullPathName()));

        juce::ChildProcess child;
        HostRun run;
        // If start fails, the run comes back with exitCode -1 and no lines, so every test's
        // exit-code assertion fails.
        if (!child.start(juce::StringArray{test::testHostProgram().getFullPathName(),
                                           file.getFullPathName()},
                         juce::ChildProcess::wantStdOut))
            return run;
        // Output is read to its end before waiting, so a child that fills its stdout pipe cannot
        // stall; the wait then allows up to 60 s.
        const auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish(60000);
        run.exitCode = (int) child.getExitCode();
        run.lines = juce::StringArray::fromLines(output);
        // Lines are split at the first '=' only, so a value may itself contain '='. A key printed
        // twice keeps its later value.
        for (const auto& line : run.lines)
            if (line.contains("="))
                run.values[line.upToFirstOccurrenceOf("=", false, false)] =
                    line.fromFirstOccurrenceOf("=", false, false);
        return run;
    }

    juce::File path(const char* name) const { return folder.getChildFile(name); }

    // An assertion failure in SetUp skips the test body, so no script runs without its folder.
    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Unique, as ctest runs these tests in parallel processes.
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("testhost-" + juce::Uuid().toString());
};

TEST_F(TestHostProgram, LoadsSetsRunsWritesAndCarriesStateToAFreshInstance)
{
    // Default latency is 37 and gain is set to 2; four blocks of 64 frames give 256 frames in
    // out.raw.
    const auto run = runScript(R"(
        load "$FIXTURE" as first
        params
        setplain gain 2
        prepare 48000 64 2
        signal ramp 0.001
        output raw out.raw
        run 4
        output none
        latency
        setplain latency 5    # reported through the message threads, hence the wait
        sleep 10
        waitlatency 5 5000
        savestate state.bin
        load "$FIXTURE" as second
        loadstate state.bin
        get gain
        unload first
        echo done
    )");

    ASSERT_EQ(run.exitCode, 0) << run.lines.joinIntoString("\n");
    EXPECT_EQ(run["loaded"], "second");
    EXPECT_EQ(run["name"], "TarnwickTestFixture");
    EXPECT_EQ(run["params"], "4");
    EXPECT_EQ(run.values.count("param.3.text"), 1u);
    // The first "latency" command prints 37 before latency is set to 5. The map keeps only the
    // later value, so the earlier one is looked for among the raw lines.
    EXPECT_TRUE(run.lines.contains("latency=37")) << run.lines.joinIntoString("\n");
    EXPECT_EQ(run["latency"], "5");
    EXPECT_EQ(run["blocks"], "4");
    // The last of 256 ramp samples, 37 samples late, times 2.
    EXPECT_EQ(run["peak.0"].getFloatValue(), 2.0f * (0.001f * (256 - 37)));
    EXPECT_GT(run["state.bytes"].getIntValue(), 0);
    EXPECT_EQ(run["param.0.name"], "Gain");
    // Gain 2 on a 0..4 range normalises to 0.5. The second instance gets it only through the saved
    // state.
    EXPECT_EQ(run["param.0.value"], "0.5"); // from the restored instance
    EXPECT_EQ(run["unloaded"], "first");
    EXPECT_TRUE(run.lines.contains("done"));

    juce::MemoryBlock raw;
    ASSERT_TRUE(path("out.raw").loadFileAsData(raw));
    // 256 frames × 2 channels × 4 bytes = 2048 bytes.
    ASSERT_EQ(raw.getSize(), 256u * 2u * sizeof(float));
    const auto* samples = static_cast<const float*>(raw.getData());
    const auto ramp = SignalSource::ramp(0.001f);
    for (int n = 0; n < 256; ++n)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(samples[n * 2 + c], n < 37 ? 0.0f : 2.0f * ramp.sampleAt(n - 37, 48000.0))
                << "sample " << n;
}

TEST_F(TestHostProgram, RunsTwoPluginsInAlternationEachWithItsOwnPlayHead)
{
    const auto run = runScript(R"(
        load "$FIXTURE" as a
        setplain mode Position
        prepare 48000 64 2
        playhead samples 1000
        output wav a.wav
        load "$FIXTURE" as b
        setplain mode Position
        prepare 48000 32 1
        playhead samples 0
        runall 3
        use a
        output none
    )");

    ASSERT_EQ(run.exitCode, 0) << run.lines.joinIntoString("\n");
    // Three 64-frame blocks from position 1000 give 1000, 1064 and 1128, so the peak is 1128.
    // Channel 1 holds the seconds × rate form of the same position.
    EXPECT_EQ(run["a.peak.0"], "1128");
    EXPECT_EQ(run["a.peak.1"], "1128");
    EXPECT_EQ(run["a.blocks"], "3");
    // b uses 32-frame blocks from 0, so its three blocks sit at 0, 32 and 64.
    EXPECT_EQ(run["b.peak.0"], "64");
    EXPECT_EQ(run.values.count("b.peak.1"), 0u); // b runs mono

    const auto audio = readAudioFile(path("a.wav"));
    // Only a's output was written: 3 blocks × 64 frames = 192 frames.
    ASSERT_EQ(audio->getNumSamples(), 192);
    for (int n = 0; n < 192; ++n)
        ASSERT_EQ(audio->getSample(0, n), (float) (1000 + 64 * (n / 64))) << "sample " << n;
}

// A host that keeps processing while its transport stands: the position stays
// put while blocks come at the pace of real audio, and moves on from there
// once the transport plays again.
TEST_F(TestHostProgram, KeepsProcessingInRealTimeWithTheTransportStopped)
{
    const auto run = runScript(R"(
        load "$FIXTURE" as a
        setplain mode Position
        prepare 48000 480 2
        playhead samples 1000
        transport stop
        output raw a.raw
        runrealtime 200
        transport play
        run 2
        output none
        setplain latency 9
        runrealtime 5000 latency 9
    )");

    ASSERT_EQ(run.exitCode, 0) << run.lines.joinIntoString("\n");
    EXPECT_EQ(run["latency"], "9");
    // The run stops once the latency reaches 9, well before its 5000 ms limit.
    EXPECT_LT(run["elapsed.ms"].getIntValue(), 5000);

    juce::MemoryBlock raw;
    ASSERT_TRUE(path("a.raw").loadFileAsData(raw));
    const auto* samples = static_cast<const float*>(raw.getData());
    // Frames = bytes / (2 channels × 4 bytes). Only channel 0, the time in samples, is checked
    // below.
    const int frames = (int) (raw.getSize() / (2 * sizeof(float)));
    // 200 ms of 10 ms blocks (fewer on a busy machine, never more), then two more.
    const int stoppedBlocks = frames / 480 - 2;
    EXPECT_GE(stoppedBlocks, 2);
    EXPECT_LE(stoppedBlocks, 21);
    for (int n = 0; n < frames; ++n)
    {
        const int block = n / 480;
        const float expected =
            block < stoppedBlocks ? 1000.0f : (float) (1000 + 480 * (block - stoppedBlocks));
        ASSERT_EQ(samples[2 * n], expected) << "sample " << n;
    }
}

TEST_F(TestHostProgram, EditorCommandsOpenShootClickDragAndClose)
{
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs an X display (DISPLAY is not set)";
    namespace layout = fixture::layout;
    // The toggle's centre is (80, 22).
    const auto toggle = juce::String(layout::modeToggle.centreX()) + " " +
                        juce::String(layout::modeToggle.centreY());
    const auto& slider = layout::gainSlider;
    // The drag starts 2 pixels inside the slider's left edge at (22, 180) and moves 275 pixels
    // right with no vertical move, ending at x = 297, near the slider's right end.
    const auto drag = juce::String(slider.x + 2) + " " + juce::String(slider.centreY()) + " " +
                      juce::String(slider.width - 5) + " 0";

    const auto run = runScript(R"(
        load "$FIXTURE"
        editor open
        sleep 1000
        editor screenshot shot.png
        editor click )" + toggle +
                               R"(
        get mode
        set gain 0
        editor drag )" + drag + R"(
        sleep 300
        get gain
        editor close
        editor click )" + toggle +
                               R"(
    )");

    EXPECT_EQ(run.exitCode, 1) << run.lines.joinIntoString("\n");
    EXPECT_EQ(run["error"], "line 13: no editor is open");
    EXPECT_EQ(run["editor.width"], juce::String(layout::width));
    EXPECT_EQ(run["editor.height"], juce::String(layout::height));
    // "get mode" reports "Position" only if the click reached the toggle.
    EXPECT_EQ(run["param.2.text"], "Position");
    // Gain was set to 0 just before the drag, so a value near 1 can come only from the drag.
    EXPECT_GE(run["param.0.value"].getFloatValue(), 0.95f);

    const auto shot = juce::ImageFileFormat::loadFrom(path("shot.png"));
    ASSERT_EQ(shot.getBounds(), juce::Rectangle<int>(layout::width, layout::height));
    // The bottom-right quadrant's centre (240, 150) lies clear of the toggle, lamp and slider.
    EXPECT_EQ(
        shot.getPixelAt(layout::bottomRight.centreX(), layout::bottomRight.centreY()).getARGB(),
        layout::bottomRightColour);
    // The screenshot is taken before the click, so the lamp still shows the Audio colour.
    EXPECT_EQ(shot.getPixelAt(layout::modeLamp.centreX(), layout::modeLamp.centreY()).getARGB(),
              layout::lampAudioColour);

    // Each malformed editor command must fail with the editor usage text.
    for (const auto* command : {"editor", "editor frob", "editor click 1", "editor drag 1 2 3"})
        EXPECT_TRUE(runScript(juce::String("load \"$FIXTURE\"\n") + command)["error"].contains(
            "usage: editor open"))
            << command;
}

// "restart reactivate" holds for the plug-ins loaded and those still to come,
// and re-activates only an active one; "restart ignore" ends it.
TEST_F(TestHostProgram, ReactivatesPluginsWhoseLatencyChangesWhenToldTo)
{
    const auto run = runScript(R"(
        load "$FIXTURE" as a
        restart reactivate
        prepare 48000 64 2
        signal ramp 0.001
        setplain latency 5
        waitlatency 5 5000
        reactivations
        output raw a.raw
        run 4
        output none
        load "$FIXTURE" as b unprepared
        setplain latency 6
        waitlatency 6 5000
        reactivations
        prepare 48000 64 2
        setplain latency 7
        waitlatency 7 5000
        reactivations
        restart ignore
        setplain latency 8
        waitlatency 8 5000
        reactivations
    )");

    ASSERT_EQ(run.exitCode, 0) << run.lines.joinIntoString("\n");
    juce::StringArray counts;
    for (const auto& line : run.lines)
        if (line.startsWith("reactivations="))
            counts.add(line.fromFirstOccurrenceOf("=", false, false));
    // a is re-activated once, for latency 5. Unprepared b is not re-activated for 6. After its
    // prepare, latency 7 gives one re-activation, and under "restart ignore" latency 8 adds none.
    EXPECT_EQ(counts.joinIntoString(" "), "1 0 1 1");

    // Re-activated at once, the fixture delays by its new latency without a prepare.
    juce::MemoryBlock raw;
    ASSERT_TRUE(path("a.raw").loadFileAsData(raw));
    ASSERT_EQ(raw.getSize(), 256u * 2u * sizeof(float));
    const auto* samples = static_cast<const float*>(raw.getData());
    const auto ramp = SignalSource::ramp(0.001f);
    for (int n = 0; n < 256; ++n)
        ASSERT_EQ(samples[n * 2], n < 5 ? 0.0f : ramp.sampleAt(n - 5, 48000.0)) << "sample " << n;
}

TEST_F(TestHostProgram, StopsAtTheFirstFailingCommand)
{
    struct Case
    {
        const char* script;
        const char* error;
    };
    // Each script is followed by "echo unreachable", so its absence proves execution stopped at
    // the error.
    for (const auto& c : {
             Case{"frobnicate", "line 1: unknown command 'frobnicate'"},
             Case{"run 1", "line 1: no plug-in loaded"},
             Case{"load /nonexistent/Missing.vst3", "line 1: "},
             Case{"load \"$FIXTURE\"\nset gain 2",
                  "line 2: a normalised value lies between 0 and 1"},
             Case{"load \"$FIXTURE\"\nset nothing 0.5", "line 2: no parameter 'nothing'"},
             Case{"load \"$FIXTURE\"\nprepare 48000 64 3",
                  "line 2: the plug-in refuses 3 channels"},
             Case{"load \"$FIXTURE\"\nsignal sine 440", "line 2: usage: signal"},
             Case{"load \"$FIXTURE\"\nrun many", "line 2: not an integer: 'many'"},
             Case{"restart sometimes", "line 1: usage: restart"},
             Case{"load \"$FIXTURE\" unprepared\nrun 1", "line 2: the plug-in is not prepared"},
         })
    {
        const auto run = runScript(juce::String(c.script) + "\necho unreachable\n");
        EXPECT_EQ(run.exitCode, 1) << c.script;
        EXPECT_TRUE(run["error"].startsWith(c.error)) << c.script << " -> " << run["error"];
        EXPECT_FALSE(run.lines.contains("unreachable")) << c.script;
    }
}

TEST_F(TestHostProgram, HelpDescribesTheCommands)
{
    juce::ChildProcess child;
    ASSERT_TRUE(
        child.start(juce::StringArray{test::testHostProgram().getFullPathName(), "--help"}));
    const auto help = child.readAllProcessOutput();
    EXPECT_EQ(child.getExitCode(), 0u);
    // Each command keyword must appear somewhere in the help text.
    for (const auto* command :
         {"load", "prepare", "params", "setplain", "signal", "playhead", "transport", "runall",
          "runrealtime", "output", "waitlatency", "savestate", "loadcomponent", "unprepared",
          "restart", "reactivations"})
        EXPECT_TRUE(help.contains(command)) << command;
}

} // namespace
} // namespace tarnwick
