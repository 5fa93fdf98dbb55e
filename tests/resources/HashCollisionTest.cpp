/*
 * Tests findHashCollisions, which reports resource names of one module that share a name hash. It
 * is run on a small hand-made module and on every module the catalogue builds.
 */
#include <gtest/gtest.h>

#include "resources/ResourceTable.h"
#include "tools/resource-generator/Catalogue.h"
#include "tools/resource-generator/TableWriter.h"

namespace
{
using namespace tarnwick::gen;

// The generator refuses (and so fails the build) when two names of one module share a hash.
TEST(ResourceTableGeneration, NamesSharingAHashAreReported)
{
    ModuleSpec module{"test", "test", "resources/ResourceTable.h", "test", {}};
    // "Aa" and "BB" hash alike, so Aa_png and BB_png collide while ButtonON_png stays alone.
    module.resources = {{"Aa_png", "a.png"}, {"ButtonON_png", "b.png"}, {"BB_png", "c.png"}};
    const auto collisions = findHashCollisions(module);
    ASSERT_EQ(collisions.size(), 1);
    EXPECT_TRUE(collisions[0].contains("Aa_png"));
    EXPECT_TRUE(collisions[0].contains("BB_png"));

    module.resources.pop_back();
    EXPECT_TRUE(findHashCollisions(module).isEmpty());
}

TEST(ResourceTableGeneration, EveryModuleSetIsCollisionFree)
{
    const auto catalogue = buildCatalogue();
    // The catalogue must build four modules.
    ASSERT_EQ(catalogue.modules.size(), 4u);

    for (const auto& module : catalogue.modules)
        EXPECT_TRUE(findHashCollisions(module).isEmpty()) << module.description;
}

} // namespace
