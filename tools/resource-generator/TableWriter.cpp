/*
 * Writes the C++ source of one module's resource table. Assembler directives embed each distinct
 * file's bytes under a hidden symbol. A rows array sorted by name hash backs getNamedResource, and
 * BinaryData-style names cover the typeface and the name list. findHashCollisions reports names
 * that share a hash, since rows are ordered by it. replaceIfChanged writes a file only when its
 * bytes differ, so unchanged output keeps its timestamp.
 */
#include "tools/resource-generator/TableWriter.h"

#include "resources/ResourceTable.h"

#include <algorithm>
#include <map>

namespace tarnwick::gen
{

namespace
{
juce::String assemblerString(const juce::String& path)
{
    // Escaping backslashes and quotes keeps a path valid inside an assembler string literal.
    return "\"" + path.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

std::uint32_t hashOf(const juce::String& name)
{
    return resourceNameHash(name.toRawUTF8());
}

// FNV-1a of a file's bytes. Written beside each embedded file, so the table source changes,
// and is compiled again, whenever an embedded file does.
juce::String contentHash(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    // These are the standard 64-bit FNV-1a offset basis and prime. Casting to int64 for the hex
    // output keeps the same bits.
    std::uint64_t h = 14695981039346656037ull;

    for (size_t i = 0; i < bytes.getSize(); ++i)
        h = (h ^ (std::uint8_t) bytes[i]) * 1099511628211ull;

    return juce::String::toHexString((juce::int64) h);
}
} // namespace

juce::StringArray findHashCollisions(const ModuleSpec& module)
{
    std::map<std::uint32_t, juce::String> seen;
    juce::StringArray collisions;

    for (const auto& resource : module.resources)
    {
        // The first name seen with a given hash is kept. Every later name with that hash is
        // reported paired with it, including an exact duplicate name. An empty result means all
        // hashes differ.
        const auto [it, added] = seen.emplace(hashOf(resource.name), resource.name);

        if (!added)
            collisions.add(it->second + " / " + resource.name);
    }

    return collisions;
}

juce::String writeTableSource(const ModuleSpec& module, const juce::File& imagesDir,
                              const juce::File& typefaceFile)
{
    struct Blob
    {
        juce::String symbol;
        juce::File file;
        juce::int64 size;
    };

    std::map<juce::String, Blob> blobs; // by file, so identical files are embedded once
    const auto prefix = "tarnwick_res_" + module.id + "_";

    // Blobs are keyed by file path. A new file takes the next number, so symbols follow the order
    // of first appearance. An empty path stands for the typeface file.
    auto blobFor = [&](const ResourceRef& ref) -> const Blob&
    {
        auto it = blobs.find(ref.file);

        if (it == blobs.end())
        {
            const auto file = ref.file.isEmpty() ? typefaceFile : imagesDir.getChildFile(ref.file);
            it = blobs
                     .emplace(ref.file,
                              Blob{prefix + juce::String((int) blobs.size()), file, file.getSize()})
                     .first;
        }

        return it->second;
    };

    for (const auto& ref : module.resources)
        blobFor(ref);

    juce::String out;
    out << "// Resource table of " << module.description
        << ", written by the resource generator at build time.\n"
        << "#include \"" << module.header << "\"\n\n"
        << "#include <iterator>\n\n"
        << "// Each resource's bytes, then one zero byte that its size does not count.\n"
        << "__asm__(\".pushsection .rodata.tarnwick_res_" << module.id
        << ",\\\"a\\\",@progbits\\n\"\n";

    std::vector<const Blob*> ordered;

    // The map iterates in path order. Sorting by the trailing number restores first-appearance
    // order: if "b.png" took 0 and "a.png" took 1, the sort puts "b.png" first again.
    for (const auto& [key, blob] : blobs)
        ordered.push_back(&blob);

    std::sort(ordered.begin(), ordered.end(),
              [](const Blob* a, const Blob* b)
              { return a->symbol.getTrailingIntValue() < b->symbol.getTrailingIntValue(); });

    for (const auto* blob : ordered)
    {
        const auto& s = blob->symbol;
        out << "        // " << blob->file.getFileName() << " " << contentHash(blob->file) << "\n";
        // Each blob gets a global but hidden symbol, 16-byte alignment, the included bytes and a
        // trailing zero. The path is escaped twice: once for the assembler string, and again
        // because that string sits inside a C string literal in __asm__.
        out << "        \".globl " << s << "\\n.hidden " << s << "\\n.type " << s
            << ",@object\\n.balign 16\\n"
            << s << ":\\n.incbin "
            << assemblerString(blob->file.getFullPathName())
                   .replace("\\", "\\\\")
                   .replace("\"", "\\\"")
            << "\\n.byte 0\\n.size " << s << ",.-" << s << "\\n\"\n";
    }

    out << "        \".popsection\\n\");\n\n";

    // C linkage matches the unmangled names the assembler block defines.
    for (const auto* blob : ordered)
        out << "extern \"C\" __attribute__((visibility(\"hidden\"))) const char " << blob->symbol
            << "[];\n";

    // Only the copy is sorted. namedResourceList below keeps the catalogue order.
    auto rows = module.resources;
    std::sort(rows.begin(), rows.end(),
              [](const ResourceRef& a, const ResourceRef& b)
              { return hashOf(a.name) < hashOf(b.name); });

    // This looks up the blob stored under the empty-path key, the typeface file.
    const auto& typeface = blobFor({"MontserratRegular_ttf", {}});

    out << "\nnamespace " << module.cppNamespace << "::BinaryData\n{\n\nnamespace\n{\n"
        << "// Sorted by name hash.\nconst ResourceEntry rows[] = {\n";

    for (const auto& ref : rows)
    {
        const auto& blob = blobFor(ref);
        // The u suffix keeps the 32-bit hash an unsigned literal. The size is the file's size on
        // disk, which excludes the trailing zero byte.
        out << "    {" << juce::String(hashOf(ref.name)) << "u, \"" << ref.name << "\", "
            << blob.symbol << ", " << juce::String(blob.size) << "},\n";
    }

    out << "};\n} // namespace\n\n"
        << "const char* getNamedResource(const char* resourceNameUTF8, int& dataSizeInBytes) "
           "noexcept\n"
        << "{\n    return findResource(rows, std::size(rows), resourceNameUTF8, "
           "dataSizeInBytes);\n}\n\n"
        << "const char* const MontserratRegular_ttf = " << typeface.symbol << ";\n"
        << "const int MontserratRegular_ttfSize = " << juce::String(typeface.size) << ";\n\n"
        << "const char* const namedResourceList[] = {\n";

    for (const auto& ref : module.resources)
        out << "    \"" << ref.name << "\",\n";

    out << "};\n"
        << "const int namedResourceListSize = " << juce::String((int) module.resources.size())
        << ";\n\n"
        << "const ResourceTable table{&getNamedResource, " << typeface.symbol << ", "
        << juce::String(typeface.size) << "};\n\n"
        << "} // namespace " << module.cppNamespace << "::BinaryData\n";

    return out;
}

bool replaceIfChanged(const juce::File& file, const juce::MemoryBlock& content)
{
    juce::MemoryBlock existing;

    // Identical content counts as success without touching the file.
    if (file.existsAsFile() && file.loadFileAsData(existing) && existing == content)
        return true;

    // The parent directory is created first. The result is false if creating it or writing the
    // data fails.
    return file.getParentDirectory().createDirectory() &&
           file.replaceWithData(content.getData(), content.getSize());
}

} // namespace tarnwick::gen
