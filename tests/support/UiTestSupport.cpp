/*
 * Provides image helpers for editor tests and a resource table that hides chosen names and counts
 * lookups. A ReducedTable registers itself in a file-level pointer for its lifetime, and the plain
 * lookup function it hands out reads through that pointer, so lookups only answer while one table
 * is alive. The image helpers paint into cleared software ARGB images and compare them with
 * decoded resources, found either by name or by filmstrip frame.
 */
#include <gtest/gtest.h>

#include "tests/support/UiTestSupport.h"

#include <cstdio>

namespace tarnwick::test
{

namespace
{
ReducedTable* activeTable = nullptr;
} // namespace

// The reduced table keeps the full table's typeface data but looks names up through find.
ReducedTable::ReducedTable(const ResourceTable& fullTable, std::set<std::string> hiddenNames)
    : full(fullTable), reduced{&ReducedTable::find, fullTable.typefaceData, fullTable.typefaceSize},
      hidden(std::move(hiddenNames))
{
    activeTable = this;
}

ReducedTable::~ReducedTable()
{
    activeTable = nullptr;
}

int ReducedTable::lookupsOf(const std::string& name) const
{
    const auto it = lookups.find(name);
    return it == lookups.end() ? 0 : it->second;
}

const char* ReducedTable::find(const char* name, int& size) noexcept
{
    // The size is zeroed first, so a missed or hidden name always reports zero bytes.
    size = 0;

    if (activeTable == nullptr || name == nullptr)
        return nullptr;

    // Hidden names are counted too, so a test can see that a name was asked for even though
    // nothing was returned.
    ++activeTable->lookups[name];
    return activeTable->hidden.count(name) != 0 ? nullptr
                                                : activeTable->full.getNamedResource(name, size);
}

juce::Image decode(ResourceLookup lookup, const char* name)
{
    int size = 0;
    const auto* data = lookup(name, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom(data, (size_t) size) : juce::Image();
}

juce::Image render(int width, int height, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    draw(g);
    return image;
}

juce::Image snapshot(juce::Component& component)
{
    return render(component.getWidth(), component.getHeight(),
                  [&](juce::Graphics& g) { component.paintEntireComponent(g, true); });
}

bool isBlank(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;

    return true;
}

std::string frameName(const char* prefix, int digits, int frame)
{
    char name[96];
    // The frame number is zero-padded to the given number of digits: frameName("smallKnob_", 5,
    // 43) gives "smallKnob_00043_png".
    std::snprintf(name, sizeof(name), "%s%0*d_png", prefix, digits, frame);
    return name;
}

::testing::AssertionResult showsFrame(const juce::Image& drawn, ResourceLookup lookup,
                                      const char* prefix, int digits, int frame, int lastFrame)
{
    const auto name = frameName(prefix, digits, frame);

    if (!samePixels(drawn, decode(lookup, name.c_str())))
        return ::testing::AssertionFailure() << "drawn image is not " << name;

    // Neighbours outside 0 to lastFrame are skipped, so frame 0 is checked only against frame 1. A
    // neighbour that matches as well means the drawn frame cannot be told apart from it.
    for (const auto neighbour : {frame - 1, frame + 1})
        if (neighbour >= 0 && neighbour <= lastFrame &&
            samePixels(drawn, decode(lookup, frameName(prefix, digits, neighbour).c_str())))
            return ::testing::AssertionFailure()
                   << name << " cannot be told from frame " << neighbour;

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult showsImage(const juce::Image& drawn, ResourceLookup lookup,
                                      const char* name)
{
    if (samePixels(drawn, decode(lookup, name)))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "drawn image is not " << name;
}

} // namespace tarnwick::test
