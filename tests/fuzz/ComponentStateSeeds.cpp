// Writes the component state fuzzers' seed corpus, a folder per built module
// inside the given folder: the VST3 component states the module saves itself
// (defaults, and every parameter moved, the wrapper's bypass included), the
// damaged states every state test restores, and damaged ends of the
// framework's section after the module's own state.
#include "DamagedStates.h"
#include "HostileStates.h"
#include "PluginBundles.h"
#include "PluginFeed.h"
#include "tools/testhost/HostRuntime.h"
#include "tools/testhost/HostedPlugin.h"

#include <cstdio>

namespace
{
using namespace tarnwick::test;

// Writes one .state file per seed into folder. Returns false if the folder cannot be created or if
// any write fails; the other files are still written after one failure.
bool writeSeeds(const juce::File& folder, const juce::File& bundle)
{
    if (!folder.createDirectory())
        return false;
    tarnwick::HostedPlugin plugin(bundle);
    const auto defaults = plugin.getComponentState();
    // Every parameter the host lists is set to 0.7 normalised, so the edited seed differs from the
    // defaults wherever a default is not 0.7.
    for (const auto& parameter : plugin.getParameters())
        plugin.setParameter(parameter.id, 0.7f);
    const auto edited = plugin.getComponentState();
    // own is the module's section alone. Appending the marker with no size field gives a state
    // whose framework section is cut short.
    const auto own = pluginStateBytes(plugin);
    juce::MemoryBlock ownAndMarker(own);
    ownAndMarker.append(hostile::marker().getData(), hostile::marker().getSize());

    // Each seed pairs a name with its bytes. The hostile seeds damage the framework's section
    // around the module's own state, such as a size field of 2^63 or one with only its top byte
    // set.
    std::vector<DamagedState> seeds{
        {"defaults", defaults},
        {"edited", edited},
        {"size-and-marker-only", hostile::sizeFieldAndMarker(0xffffffffu)},
        {"overlong-claim", hostile::overlongClaim()},
        {"size-field-2^63", hostile::withSizeField(edited, 1ull << 63)},
        {"size-field-top-byte-set", hostile::withSizeFieldTopByteSet(edited)},
        {"marker-alone", hostile::marker()},
        {"marker-without-size-field", ownAndMarker},
        {"nested-private-data", hostile::withSection(own, hostile::nestedPrivateData(20),
                                                     hostile::nestedPrivateData(20).getSize())},
        {"private-data-claiming-properties",
         hostile::withSection(own, hostile::privateDataClaimingProperties(),
                              hostile::privateDataClaimingProperties().getSize())},
    };
    // The damaged states are built from the edited state, so they start from values moved away
    // from the defaults.
    for (auto& damaged : damagedStates(edited))
        seeds.push_back(std::move(damaged));

    bool ok = true;
    for (const auto& [what, bytes] : seeds)
    {
        // The seed name becomes the file name: spaces become hyphens and apostrophes are dropped,
        // so "what's left" is written as whats-left.state.
        const auto name = juce::String(what).replaceCharacter(' ', '-').removeCharacters("'");
        // ok sits to the right of &&, so a failed write does not stop the seeds after it from
        // being written.
        ok = folder.getChildFile(name + ".state")
                 .replaceWithData(bytes.getData(), bytes.getSize()) &&
             ok;
    }
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: component_state_seeds <folder>\n");
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    // Created once, before any HostedPlugin, and it outlives every module loaded in the loop.
    tarnwick::HostRuntime runtime;
    bool ok = true;
    // Each module gets a subfolder named after it. One module failing still lets the others be
    // written, and the program then exits 1.
    for (const auto& [module, bundle] : {std::pair{"send-vorn", bundles::sendVorn()},
                                         {"receiver-vorn", bundles::receiverVorn()},
                                         {"send", bundles::sendBase()},
                                         {"receiver", bundles::receiverBase()}})
        ok = writeSeeds(folder.getChildFile(module), bundle) && ok;
    return ok ? 0 : 1;
}
