#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace tarnwick::gen
{

/** One image file to render; several resources (in one module or several) may share it. */
struct ImageJob
{
    juce::String file; // path below the images directory
    std::function<juce::Image()> render;
    bool drawsText = false; // text rendering stays on the main thread
};

/** One resource of a module: its name and the file holding its bytes. */
struct ResourceRef
{
    juce::String name;
    juce::String file; // below the images directory, or empty for the typeface
};

struct ModuleSpec
{
    juce::String id;           // "send_vorn": output file and symbol prefix
    juce::String description;  // "TarnwickSend-VORN"
    juce::String header;       // include path of the module's table header
    juce::String cppNamespace; // namespace holding BinaryData
    std::vector<ResourceRef> resources;
};

struct Catalogue
{
    std::vector<ImageJob> images;
    std::vector<ModuleSpec> modules;
};

/** Every image of the four modules and each module's resource list. */
Catalogue buildCatalogue();

} // namespace tarnwick::gen
