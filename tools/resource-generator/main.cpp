// Renders every image of the four modules' resource sets and writes each module's resource
// table source. Run by the build; the output depends only on this program and the typeface.
//
//   tarnwick-resource-generator --font <Montserrat-Regular.ttf> --out <directory>

#include "tools/resource-generator/Catalogue.h"
#include "tools/resource-generator/Paint.h"
#include "tools/resource-generator/TableWriter.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
using namespace tarnwick::gen;

// Encodes the PNG in memory and returns false for an invalid image or failed encoding; otherwise
// replaceIfChanged leaves an identical file, and its time, untouched.
bool renderAndWrite(const ImageJob& job, const juce::File& imagesDir)
{
    const auto image = job.render();
    juce::MemoryOutputStream png;

    if (!image.isValid() || !juce::PNGImageFormat().writeImageToStream(image, png))
        return false;

    return replaceIfChanged(imagesDir.getChildFile(job.file), png.getMemoryBlock());
}

// Jobs that draw text render one after another on this thread before any worker starts. The rest
// are shared through an atomic index, so each job is taken by exactly one worker. A failure does
// not stop the other jobs; ok only records it.
bool renderAll(const std::vector<ImageJob>& jobs, const juce::File& imagesDir)
{
    std::atomic<bool> ok{true};

    // Folders first: creating them from several threads at once would race.
    for (const auto& job : jobs)
        if (!imagesDir.getChildFile(job.file).getParentDirectory().createDirectory())
            return false;

    for (const auto& job : jobs)
        if (job.drawsText && !renderAndWrite(job, imagesDir))
            ok = false;

    std::atomic<size_t> next{0};
    auto worker = [&]
    {
        for (auto i = next++; i < jobs.size(); i = next++)
            if (!jobs[i].drawsText && !renderAndWrite(jobs[i], imagesDir))
                ok = false;
    };

    // One to four workers; a hardware_concurrency of 0 still gives one.
    const auto threadCount = juce::jlimit(1u, 4u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;

    for (unsigned i = 0; i < threadCount; ++i)
        threads.emplace_back(worker);

    for (auto& thread : threads)
        thread.join();

    return ok;
}

int fail(const juce::String& message)
{
    std::cerr << "tarnwick-resource-generator: " << message << std::endl;
    return 1;
}
} // namespace

int main(int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File typefaceFile, outDir;

    // Arguments are read in option/value pairs: unknown options are skipped with their value, a
    // trailing lone argument is ignored, and relative paths resolve against the working directory.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option(argv[i]);
        const auto value = juce::File::getCurrentWorkingDirectory().getChildFile(argv[i + 1]);

        if (option == "--font")
            typefaceFile = value;
        else if (option == "--out")
            outDir = value;
    }

    if (typefaceFile == juce::File() || outDir == juce::File())
        return fail("usage: --font <ttf> --out <directory>");

    juce::MemoryBlock typefaceData;

    if (!typefaceFile.loadFileAsData(typefaceData))
        return fail("cannot read " + typefaceFile.getFullPathName());

    auto typeface =
        juce::Typeface::createSystemTypefaceFor(typefaceData.getData(), typefaceData.getSize());

    if (typeface == nullptr)
        return fail(typefaceFile.getFullPathName() + " is not a usable typeface");

    // Set before the catalogue is built and anything is rendered.
    setTypeface(typeface);

    const auto catalogue = buildCatalogue();

    // Checked before rendering, so a name clash stops the run before any file is written.
    for (const auto& module : catalogue.modules)
    {
        const auto collisions = findHashCollisions(module);

        if (!collisions.isEmpty())
            return fail(module.description +
                        ": resource names share a hash: " + collisions.joinIntoString(", "));
    }

    const auto imagesDir = outDir.getChildFile("images");

    if (!renderAll(catalogue.images, imagesDir))
        return fail("could not render or write the images into " + imagesDir.getFullPathName());

    // Written after the images, since each table source is built from the images directory.
    for (const auto& module : catalogue.modules)
    {
        const auto source = writeTableSource(module, imagesDir, typefaceFile);
        const auto file = outDir.getChildFile(module.id + "_table.cpp");

        if (!replaceIfChanged(file,
                              juce::MemoryBlock(source.toRawUTF8(), source.getNumBytesAsUTF8())))
            return fail("cannot write " + file.getFullPathName());
    }

    setTypeface(nullptr);
    return 0;
}
