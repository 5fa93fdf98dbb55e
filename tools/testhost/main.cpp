// tarnwick-testhost: a headless VST3 host for tests. It loads built .vst3 bundles and
// drives them as a DAW does, following a line-based command script. The command
// language, also printed by --help:
static const char* const helpText = R"(usage: tarnwick-testhost [SCRIPT | -] [-c COMMANDS]

Runs a command script from the file SCRIPT, from standard input ("-" or no argument),
or from COMMANDS given on the command line (separated by ';' or newlines). Commands run
in order; the first failing one prints "error=line N: why" and the program exits with 1.
Results are printed as key=value lines on standard output. Blank lines and text after
'#' are ignored; "double quotes" keep spaces inside one word. Relative paths are taken
from the script file's folder (from the working directory for "-" and -c).

Plug-ins (several may be loaded side by side; commands act on the selected one)
  load <bundle.vst3> [as <name>] [unprepared]
                                  load the bundle's first plug-in, prepared for stereo,
                                  48000 Hz, blocks of 512, no play head, silent input;
                                  selects it (default name plugin1, plugin2, ...);
                                  "unprepared" leaves it inactive until "prepare", as a
                                  DAW opening a project restores its state first
                                  -> loaded=<name>  name=<plug-in's name>
  use <name>                      select a loaded plug-in
  unload [<name>]                 destroy a plug-in (default: the selected one); if it
                                  was selected, the last loaded one left is selected
                                  -> unloaded=<name>
  prepare <rate> <block> <ch>     set the main buses to <ch> channels (1 mono, 2 stereo)
                                  and prepare; closes the output file and restarts the
                                  input signal (dropping chsignal settings)
  restart ignore                  a plug-in's latency change (restartComponent with
                                  kLatencyChanged) only updates its latency (the default)
  restart reactivate              ... and the host de-activates the plug-in, sets up
                                  processing again and re-activates it before the
                                  plug-in's call returns, as some DAWs do; for every
                                  plug-in, loaded or still to come; the run fails when
                                  re-activations nest more than 8 deep
  reactivations                   -> reactivations=<re-activations of the selected one>

Parameters (<id>: VST3 ID in decimal, the plug-in's string ID, or the name)
  params                          -> params=<count>, then for each parameter index i:
                                     param.<i>.id=  param.<i>.name=
                                     param.<i>.value=<normalised>  param.<i>.text=
  get <id>                        the same four lines for one parameter
  set <id> <normalised>           set a normalised value, 0 to 1
  setplain <id> <value>           set a value in the parameter's own unit (or a choice's
                                  name), parsed by the plug-in -> value=<normalised>

Processing
  signal <signal>                 input of every channel, restarted; <signal> is one of
                                    silence | dc <level> | sine <hz> <amp>
                                    | burst <hz> <amp> <on> <off>  (on/off in samples;
                                      tone from phase 0 each burst, dc when <hz> is 0)
                                    | ramp <step>  (sample n = step * (n + 1))
                                    | wav <file>   (played once, then silence)
  chsignal <channel> <signal>     input of one channel (from 0), restarted
  playhead none                   no play head
  playhead samples <start>        position in samples (with the matching seconds)
  playhead seconds <start>        position in seconds only
                                  (the position advances by the block length per block;
                                  VST3 carries only a position in samples, so with none,
                                  seconds only or a start below 0 a plug-in built on the
                                  framework sees position 0)
  transport stop                  the play head reports a stopped transport and keeps
                                  its position while blocks go on, as hosts that
                                  process while stopped do (VST3 shows no play head
                                  as stopped too)
  transport play                  playing again (the default), moving on from there
  run <blocks>                    process blocks of the prepared size
                                  -> peak.<c>=<largest |output sample| of channel c in
                                     this run>  blocks=<blocks processed so far>
  runall <blocks>                 process every loaded plug-in one block at a time, in
                                  load order -> <name>.peak.<c>=  <name>.blocks=
  runrealtime <ms> [latency <n>]  process every loaded plug-in one block at a time,
                                  in load order, at the pace of real audio (one round
                                  per block period of the first one) for <ms>; with
                                  "latency", stop once the selected plug-in reports <n>
                                  -> <name>.peak.<c>=  <name>.blocks=  [latency=<last
                                     seen>]  elapsed.ms=<time taken>
  output wav <file>               write the output that follows as 32-bit float WAV
  output raw <file>               ... as interleaved 32-bit little-endian floats
  output none                     stop writing (the file is complete)
  latency                         -> latency=<samples the plug-in reports>
  waitlatency <samples> <ms>      wait up to <ms> for the latency to become <samples>
                                  (changes arrive asynchronously) -> latency=<last seen>

State
  savestate <file>                the host's saved state (as a DAW stores it)
                                  -> state.bytes=<size>
  loadstate <file>                restore it, e.g. into a freshly loaded instance
  savecomponent <file>            the plug-in's own VST3 component state bytes
                                  -> state.bytes=<size>
  loadcomponent <file>            feed such bytes to the plug-in's component

Editor (needs an X display; in CI, Xvfb: xvfb-run -a tarnwick-testhost ...)
  editor open                     open the plug-in's editor as a Linux DAW does: its VST3
                                  view embedded into a top-level X11 window on the host's
                                  run loop -> editor.width=  editor.height=  (view pixels)
  editor screenshot <file.png>    the view's pixels as the X server holds them, once two
                                  reads a moment apart agree (or the last read after 3 s)
  editor click <x> <y>            a real left click (XTest) at view pixel x, y
  editor drag <x> <y> <dx> <dy>   press at x, y, move to x+dx, y+dy in steps, release
                                  (both then let the plug-in handle the events for a
                                  moment; 'sleep' before checking their effect)
  editor close                    close the editor (unload closes it too)

Other
  sleep <ms>                      wait; the host's message thread keeps running
  echo <text>                     print the text
)";

#include "tools/testhost/HostRuntime.h"
#include "tools/testhost/ScriptInterpreter.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

// Parses the command line, picks where the script comes from, builds the host runtime and the
// interpreter, and returns the interpreter's result as the exit status; usage errors return 2
// before any of the host is created.
int main(int argc, char* argv[])
{
    // "-" means standard input and stays the choice when no positional argument is given; a lone
    // "-" argument also lands here through the final else, since its size is 1.
    std::string scriptPath = "-";
    std::string inlineCommands;
    bool haveInline = false;

    // Arguments are read left to right. A later positional argument replaces an earlier one, and a
    // later -c replaces earlier inline commands. When both -c and a path are given, the inline
    // commands win, because haveInline is checked first below.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Help goes to standard output with status 0, and it is honoured even after other
        // arguments, since parsing stops at once.
        if (arg == "--help" || arg == "-h")
        {
            std::cout << helpText;
            return 0;
        }
        // Needs a following argument. A trailing "-c" with nothing after it fails this test, then
        // matches the dash check below and is reported as an unknown option with status 2.
        if (arg == "-c" && i + 1 < argc)
        {
            inlineCommands = argv[++i];
            haveInline = true;
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            // Unknown options print the help text to standard error. The status 2 keeps usage
            // errors apart from a failing script command.
            std::cerr << "tarnwick-testhost: unknown option " << arg << "\n" << helpText;
            return 2;
        }
        else
        {
            // Any word not starting with '-' is taken as the script path, with no check here that
            // it exists; the open below does that.
            scriptPath = arg;
        }
    }

    // Stays null when reading standard input; the call at the end then falls back to std::cin, so
    // no stream object is needed for that case.
    std::unique_ptr<std::istream> script;
    if (haveInline)
    {
        // Every ';' becomes a line break, even one inside double quotes. For example, -c "load
        // a.vst3; run 4" is read as the two lines "load a.vst3" and " run 4".
        for (auto& c : inlineCommands)
            if (c == ';')
                c = '\n';
        script = std::make_unique<std::istringstream>(inlineCommands);
    }
    else if (scriptPath != "-")
    {
        // The file is opened before the runtime exists, so an unreadable path ends the program
        // with status 2 without starting the host.
        auto file = std::make_unique<std::ifstream>(scriptPath);
        if (!*file)
        {
            std::cerr << "tarnwick-testhost: cannot read " << scriptPath << "\n";
            return 2;
        }
        // Ownership moves into the shared istream pointer; the stream lives until main returns,
        // past the interpreter's run.
        script = std::move(file);
    }

    // Relative paths in a script file resolve against the script's own folder, taken as a full
    // path from the working directory. For example, "tests/a.txt" run from /w gives /w/tests.
    // Standard input and -c use ".", the working directory, as the help text promises.
    const std::string baseFolder = script != nullptr && !haveInline
                                       ? juce::File::getCurrentWorkingDirectory()
                                             .getChildFile(scriptPath)
                                             .getParentDirectory()
                                             .getFullPathName()
                                             .toStdString()
                                       : ".";

    // Declared before the interpreter, so it is constructed first and destroyed after it. It stays
    // alive for the whole run of the script, though main never refers to it again.
    tarnwick::HostRuntime runtime;
    // Results go to std::cout as key=value lines, with the base folder used for the script's
    // relative paths.
    tarnwick::ScriptInterpreter interpreter(std::cout, baseFolder);
    // main returns whatever run returns, so the script's outcome becomes the process exit status.
    return interpreter.run(script != nullptr ? *script : std::cin);
}
