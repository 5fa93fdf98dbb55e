// The suite never touches the objects of a user's running session: every test
// program, also one started by hand without a namespace, uses objects of its
// own, while a process without one (a plug-in in a host) keeps the
// session-wide names.
#include "BusTestSupport.h"
#include "bus/SharedMemoryBlock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;
using tarnwick::platform::NamedSharedObject;

namespace
{
bool exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0;
}
} // namespace

TEST(TestNamespace, NamesAreSessionWideWithoutANamespaceAndStayInTheDirectoryWithOne)
{
    const auto session = "/dev/shm/TKx." + std::to_string(::geteuid());
    struct Case
    {
        const char* value;
        std::string path;
    };
    const Case cases[] = {
        {nullptr, session},
        {"", session},
        {"run-7_a", session + ".run-7_a"},
        {"../../etc/x", session + ".______etc_x"},
        {"///", session + ".___"},
        {"0123456789abcdef0123456789abcdefTOOLONG", session + ".0123456789abcdef0123456789abcdef"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamedSharedObject::pathFor("TKx", c.value), c.path)
            << (c.value != nullptr ? c.value : "(unset)");
}

TEST(TestNamespace, TestProcessesNeverOpenTheSessionWideObjects)
{
    const auto suffix = test::uniqueSuffix("namespace");
    const auto name = SharedMemoryBlock::objectNameFor(suffix);
    const auto session = NamedSharedObject::pathFor(name, nullptr);

    // This process, whoever started it.
    SharedMemoryBlock block;
    block.openOrCreate(suffix, 64);
    ASSERT_NE(block.view(), nullptr);
    EXPECT_NE(NamedSharedObject::pathFor(name), session);
    EXPECT_TRUE(exists(NamedSharedObject::pathFor(name)));
    EXPECT_FALSE(exists(session));

    // A test program started with no namespace at all, as by hand: it takes
    // one of its own before it opens anything.
    test::PeerProcess peer({"where", suffix}, {NamedSharedObject::namespaceVariable});
    EXPECT_EQ(peer.wait(), 0);
    const auto out = peer.output();
    EXPECT_EQ(test::fieldValue(out, "mapped"), 1) << out;
    EXPECT_EQ(test::fieldValue(out, "own"), 1) << out;
    EXPECT_EQ(test::fieldValue(out, "distinct"), 1) << out;
    EXPECT_EQ(test::fieldValue(out, "session"), 0) << out;
    EXPECT_EQ(out.find("path=" + NamedSharedObject::pathFor(name) + "\n"), std::string::npos)
        << "nor does it share this process's namespace: " << out;
    EXPECT_FALSE(exists(session));
}
