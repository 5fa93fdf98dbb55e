#pragma once

#include "Pixels.h"
#include "resources/ResourceTable.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace tarnwick::test
{

/** A module's table with some names hidden, counting every lookup by name. Its lookup is a
    plain function, so only one ReducedTable may exist at a time. */
class ReducedTable
{
public:
    ReducedTable(const ResourceTable& full, std::set<std::string> hiddenNames);
    ~ReducedTable();

    const ResourceTable& table() const noexcept { return reduced; }
    ResourceLookup lookup() const noexcept { return reduced.getNamedResource; }
    int lookupsOf(const std::string& name) const;

private:
    static const char* find(const char* name, int& size) noexcept;

    ResourceTable full, reduced;
    std::set<std::string> hidden;
    std::map<std::string, int> lookups;
};

/** The named resource decoded, or an invalid image when missing. */
juce::Image decode(ResourceLookup lookup, const char* name);

/** A cleared ARGB image of the given size after running draw on it. */
juce::Image render(int width, int height, const std::function<void(juce::Graphics&)>& draw);

/** The component painted with its children into a cleared ARGB image of its size. */
juce::Image snapshot(juce::Component& component);

/** True when every pixel is fully transparent. */
bool isBlank(const juce::Image& image);

/** A filmstrip frame's resource name, e.g. frameName("smallKnob_", 5, 43). */
std::string frameName(const char* prefix, int digits, int frame);

/** Checks that the image shows exactly the given frame of a filmstrip drawn at its own size,
    and neither neighbour. */
::testing::AssertionResult showsFrame(const juce::Image& drawn, ResourceLookup lookup,
                                      const char* prefix, int digits, int frame, int lastFrame);

/** Checks that the image shows exactly the named resource image, drawn at its own size. */
::testing::AssertionResult showsImage(const juce::Image& drawn, ResourceLookup lookup,
                                      const char* name);

} // namespace tarnwick::test
