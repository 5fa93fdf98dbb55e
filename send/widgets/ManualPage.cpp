#include "send/widgets/ManualPage.h"

namespace tarnwick
{

juce::File bundledManualPage(const char* fileName)
{
    // Inside a plug-in module this is the module's own binary, not the host's.
    const auto binary = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    return binary.getParentDirectory().getSiblingFile("Resources").getChildFile(fileName);
}

void openManualPage(const char* fileName)
{
    const auto page = bundledManualPage(fileName);
    if (page.existsAsFile())
        juce::URL(page).launchInDefaultBrowser();
}

} // namespace tarnwick
