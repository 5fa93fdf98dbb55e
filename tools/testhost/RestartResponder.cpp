#include "tools/testhost/RestartResponder.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>

namespace tarnwick
{
namespace
{
Steinberg::Vst::IComponent* componentOf(juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override
        {
            component = client.getIComponentPtr();
        }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    return visitor.component;
}
} // namespace

RestartResponder::RestartResponder(juce::AudioPluginInstance& instanceToAnswer)
    : instance(instanceToAnswer)
{
    instance.addListener(this);
}

RestartResponder::~RestartResponder()
{
    instance.removeListener(this);
}

void RestartResponder::activated(double sampleRate, int blockSize)
{
    // The framework's host reads the plug-in's latency as it activates it and tells its
    // listeners when that is news. Read here first, while still inactive, so that only
    // the plug-in's own reports re-activate it.
    if (Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor(componentOf(instance));
        processor != nullptr)
        instance.setLatencySamples(std::max(0, (int) processor->getLatencySamples()));

    activeSampleRate = sampleRate;
    activeBlockSize = blockSize;
    active.store(true);
}

void RestartResponder::released()
{
    active.store(false);
}

void RestartResponder::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.latencyChanged && mode.load() == RestartMode::reactivate && active.load() &&
        juce::MessageManager::existsAndIsCurrentThread())
        reactivate();
}

void RestartResponder::reactivate()
{
    const std::scoped_lock processing(lock);
    if (depth >= maxDepth)
    {
        ranAway.store(true);
        return;
    }
    ++depth;
    const juce::ScopeGuard leave{[this] { --depth; }};

    using namespace Steinberg;
    auto* component = componentOf(instance);
    FUnknownPtr<Vst::IAudioProcessor> processor(component);
    if (component == nullptr || processor == nullptr)
        return;

    // What the framework's host does to activate it, with the setup it last prepared.
    Vst::ProcessSetup setup{};
    setup.processMode = instance.isNonRealtime() ? Vst::kOffline : Vst::kRealtime;
    setup.symbolicSampleSize = Vst::kSample32;
    setup.maxSamplesPerBlock = activeBlockSize;
    setup.sampleRate = activeSampleRate;

    processor->setProcessing(false);
    component->setActive(false);
    processor->setupProcessing(setup);
    component->setActive(true);
    processor->setProcessing(true);
    ++reactivations;
}

} // namespace tarnwick
