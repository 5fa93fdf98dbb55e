// Writes a module's manual page at build time, from the processor's own parameters, so the
// table of controls cannot drift from the code:
//   tarnwick-manual-page <module> <output.html>
#include "ManualPage.h"

#include "receiver/processor/TarnwickReceiverAudioProcessor.h"
#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <iostream>

namespace
{
using tarnwick::manual::PageText;

// Each introduction is raw HTML that makeManualPage inserts without escaping, so its tags must
// stay balanced; the title, by contrast, is escaped.
const PageText sendVornText{
    "Tarnwick Send VORN",
    "<p>Place the Send on the track that triggers the ducking. It measures the peak level of "
    "every audio block and publishes it, stamped with the block's timeline position, to the "
    "Receivers of every host process on this computer. Its equaliser and compressor shape the "
    "signal before it is measured (Pre-Process on) or the audio that leaves the plug-in "
    "(Pre-Process off). The Send adopts the largest lookahead of the Receivers it plays with "
    "and delays its own track by it, so both tracks stay aligned; the host compensates that "
    "delay.</p>\n<p>The gate publishes nothing below its threshold; Send Bypass publishes "
    "silence while the audio passes unchanged. Presets hold the equaliser and compressor "
    "settings.</p>"};

const PageText receiverVornText{
    "Tarnwick Receiver VORN",
    "<p>Place the Receiver on the track to be ducked. It reads the levels that the Sends on its "
    "receive channel publish for the same timeline position and lowers its own audio by the "
    "envelope that threshold, attack, release and amount shape. The lookahead delays the "
    "Receiver's audio (the host compensates that delay) so that it sees each trigger before the "
    "audio it must duck; the Sends adopt it and delay their own tracks by as much. The lookahead "
    "can be changed only while no audio runs; its value turns amber while no running Send "
    "delays its track by as much, or some running Send does not.</p>\n<p>EQ Carve cuts a band "
    "around the carve "
    "frequency by up to the carve depth as the envelope ducks, instead of only lowering the "
    "level. The meter switch shows the carve's cut instead of the gain reduction. With Sync on, "
    "Receivers share their settings; the switch lights fully once this Receiver has joined. "
    "Presets hold the envelope, carve and lookahead settings.</p>"};

const PageText receiverBaseText{
    "Tarnwick Receiver",
    "<p>Place the Receiver on the track to be ducked. It reads the levels that the Sends of every "
    "host process on this computer publish for the same timeline position and lowers its own "
    "audio by an envelope: once the trigger exceeds the threshold, the gain falls by up to the "
    "amount within the attack time and recovers within the release time. The lookahead delays "
    "this track (the host compensates the delay) so the envelope can start before the trigger "
    "is heard; it can be changed only while no audio runs.</p>\n<p>With Params Sync on, the "
    "Receivers that play together share attack, release, amount, threshold and lookahead. "
    "Presets hold those five settings and are shared with the VORN Receiver.</p>"};
} // namespace

int main(int argc, char** argv)
{
    // Exactly two arguments are required, the module name and the output path. Any other count
    // prints the usage and exits with 2, the same code an unknown module gets.
    if (argc != 3)
    {
        std::cerr << "usage: tarnwick-manual-page send-vorn|receiver-vorn|receiver <output.html>\n";
        return 2;
    }

    // The framework is initialised before any processor is built and stays alive until main
    // returns, so the processors are constructed and queried with the framework's message manager
    // set up.
    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::String module(argv[1]);
    juce::String page;

    // Each branch constructs its module's processor only for the length of the block. The page is
    // built from the live processor, and the processor is destroyed when the block closes.
    if (module == "send-vorn")
    {
        tarnwick::vorn::TarnwickSendAudioProcessor processor;
        page = tarnwick::manual::makeManualPage(processor, sendVornText);
    }
    else if (module == "receiver-vorn")
    {
        tarnwick::vorn::TarnwickReceiverAudioProcessor processor;
        page = tarnwick::manual::makeManualPage(processor, receiverVornText);
    }
    else if (module == "receiver")
    {
        tarnwick::base::TarnwickReceiverAudioProcessor processor;
        page = tarnwick::manual::makeManualPage(processor, receiverBaseText);
    }
    else
    {
        // An unrecognised module name writes nothing and exits with 2, like a wrong argument
        // count.
        std::cerr << "unknown module " << argv[1] << "\n";
        return 2;
    }

    // A relative output path resolves against the working directory; getChildFile returns an
    // absolute path unchanged.
    const juce::File out(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    // The parent folder is created first so that the page can be written into an output directory
    // that does not exist yet.
    out.getParentDirectory().createDirectory();
    // The two false flags write UTF-8 with no byte-order mark, and every line ends in a plain
    // newline. A failed write exits with 1, so the build can tell it apart from a usage error.
    return out.replaceWithText(page, false, false, "\n") ? 0 : 1;
}
