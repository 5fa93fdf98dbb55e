// Writes the fuzzer's seed corpus into a folder: states the VORN Send saves
// itself (defaults, and non-default parameters with a lookahead), and the
// damaged states every state test restores.
#include "DamagedStates.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <cstdio>

// Exits 2 when not given exactly one folder, 1 when the folder cannot be created or any write
// fails, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: send_state_seeds <folder>\n");
        return 2;
    }
    // Keeps the framework initialised for the whole run. The processor is declared after it, so
    // the processor is destroyed first.
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (!folder.createDirectory())
        return 1;

    tarnwick::vorn::TarnwickSendAudioProcessor processor;
    auto write = [&](const char* name, const void* data, size_t size)
    { return folder.getChildFile(name).replaceWithData(data, size); };

    juce::MemoryBlock defaults;
    processor.getStateInformation(defaults);

    // Values are in each parameter's plain units, with bus given as choice index 2. convertTo0to1
    // turns each one into the normalised value the parameter is set with.
    for (const auto& [id, value] : {std::pair{"gate", -24.0f},
                                    {"compEnabled", 1.0f},
                                    {"eqEnabled", 1.0f},
                                    {"peakQ", 3.3f},
                                    {"bus", 2.0f}})
    {
        // getParameter returns null for an id the layout lacks, so each id listed here must exist
        // in the Send.
        auto* parameter = processor.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }
    // The lookahead is set through its own setter rather than the parameter list, and
    // getStateInformation saves it with the edited state.
    processor.setLookaheadMs(250);
    juce::MemoryBlock edited;
    processor.getStateInformation(edited);

    bool ok = write("defaults.state", defaults.getData(), defaults.getSize()) &&
              write("edited.state", edited.getData(), edited.getSize());
    // Spaces in a name become hyphens and apostrophes are dropped, so each damaged state's name
    // yields a plain file name.
    for (const auto& [what, bytes] : tarnwick::test::damagedStates(edited))
    {
        const auto name = juce::String(what).replaceCharacter(' ', '-').removeCharacters("'");
        ok = write((name + ".state").toRawUTF8(), bytes.getData(), bytes.getSize()) && ok;
    }
    return ok ? 0 : 1;
}
