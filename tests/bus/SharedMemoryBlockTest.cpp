/*
 * Tests SharedMemoryBlock, which opens or creates a named shared-memory object whose path carries
 * the user's id. The tests check that a second opener sees the first one's bytes and that illegal
 * name characters are dropped. They check that a smaller existing object is refused and a larger
 * one is mapped at the requested size. They also check that objects with loose permissions, a
 * foreign owner or a symlink under the name are refused and left in place. The last tests check
 * that an object lives only as long as some process holds it, including a holder killed with
 * SIGKILL. plantFile and exists work directly on the path, to set up or inspect what openOrCreate
 * will find.
 */
#include "bus/SharedMemoryBlock.h"
#include "BusTestSupport.h"
#include "bus/SharedAtomics.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;
using tarnwick::platform::NamedSharedObject;

namespace
{
std::string pathOf(const std::string& suffix)
{
    return NamedSharedObject::pathFor(SharedMemoryBlock::objectNameFor(suffix));
}

bool exists(const std::string& path)
{
    struct stat st
    {
    };
    // lstat is used instead of stat, so a symlink counts as existing even if its target is gone.
    return ::lstat(path.c_str(), &st) == 0;
}

// Plants an object under our name as something else would have left it.
void plantFile(const std::string& path, off_t size, mode_t mode)
{
    // O_EXCL makes planting fail if the name is already taken, so a test never alters an object it
    // did not create.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    ASSERT_GE(fd, 0);
    // fchmod sets the exact mode, which the mode passed to open cannot do because the umask
    // filters it.
    ASSERT_EQ(::fchmod(fd, mode), 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

std::int32_t firstWord(const SharedMemoryBlock& block)
{
    // The first four bytes are read as one int32, so a peer process's write shows up as a single
    // number.
    return loadRelaxed(*reinterpret_cast<const std::int32_t*>(block.view()));
}
} // namespace

TEST(SharedMemoryBlock, SecondOpenerSeesFirstOnesBytesAndNameIsPerUser)
{
    const auto suffix = test::uniqueSuffix("share");
    SharedMemoryBlock first, second;
    first.openOrCreate(suffix, 4096);
    ASSERT_NE(first.view(), nullptr);
    EXPECT_EQ(first.sizeBytes(), 4096);
    // Comparing rfind(..., 0) with 0 checks for a prefix: the path must begin with /dev/shm/TK,
    // the suffix, a dot and the effective user id.
    EXPECT_EQ(pathOf(suffix).rfind("/dev/shm/TK" + suffix + "." + std::to_string(::geteuid()), 0),
              0u);

    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(first.view()[i], 0) << "a new object is zero-filled";
    storeRelaxed(*reinterpret_cast<std::int32_t*>(first.view()), 1234);

    second.openOrCreate(suffix, 4096);
    ASSERT_NE(second.view(), nullptr);
    EXPECT_EQ(firstWord(second), 1234);
}

TEST(SharedMemoryBlock, IllegalFileNameCharactersAreDropped)
{
    const auto suffix = test::uniqueSuffix("legal");
    SharedMemoryBlock block;
    // Once the illegal characters are dropped, the name equals the plain suffix, which is checked
    // below through its path.
    block.openOrCreate(suffix + "\"#@,;:<>*^|?\\/", 64);
    ASSERT_NE(block.view(), nullptr);
    EXPECT_TRUE(exists(pathOf(suffix)));
}

TEST(SharedMemoryBlock, SmallerObjectGivesNullViewLargerIsMappedOverRequestedSize)
{
    const auto suffix = test::uniqueSuffix("sizes");
    SharedMemoryBlock small;
    small.openOrCreate(suffix, 64);
    ASSERT_NE(small.view(), nullptr);

    SharedMemoryBlock tooBig;
    // The 64-byte object already exists, so a request for 8192 bytes is refused instead of being
    // enlarged.
    tooBig.openOrCreate(suffix, 8192);
    EXPECT_EQ(tooBig.view(), nullptr);
    EXPECT_EQ(tooBig.sizeBytes(), 0);
    EXPECT_TRUE(tooBig.hasHandle()) << "the handle stays open until close";
    tooBig.close();
    EXPECT_FALSE(tooBig.hasHandle());

    SharedMemoryBlock part;
    // A 16-byte request fits inside the 64-byte object and is mapped at 16 bytes, not 64.
    part.openOrCreate(suffix, 16);
    ASSERT_NE(part.view(), nullptr);
    EXPECT_EQ(part.sizeBytes(), 16);
}

TEST(SharedMemoryBlock, ObjectsAnotherUserCouldTouchAreRefused)
{
    struct Case
    {
        const char* name;
        mode_t mode;
        bool foreignOwner;
    };
    const Case cases[] = {
        {"group-writable", 0660, false},
        {"world-readable", 0604, false},
        {"foreign-owned", 0600, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // chown to another owner only works as root, so that case is skipped otherwise.
        if (c.foreignOwner && ::geteuid() != 0)
            continue; // only root can plant a file owned by someone else
        const auto suffix = test::uniqueSuffix("foreign");
        const auto path = pathOf(suffix);
        plantFile(path, 4096, c.mode);
        if (c.foreignOwner)
        {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }

        SharedMemoryBlock block;
        block.openOrCreate(suffix, 4096);
        EXPECT_EQ(block.view(), nullptr);
        EXPECT_EQ(block.sizeBytes(), 0);
        // The block refuses the object but leaves it on disk, so the test removes it by hand.
        EXPECT_TRUE(exists(path)) << "someone else's object is never removed";
        ::unlink(path.c_str());
    }
}

TEST(SharedMemoryBlock, SymlinkUnderOurNameIsNotFollowed)
{
    const auto suffix = test::uniqueSuffix("link");
    const auto target = pathOf(suffix) + ".target";
    plantFile(target, 4096, 0600);
    // The link points to a 0600 file of this user, so only the link itself can be the reason for
    // the refusal.
    ASSERT_EQ(::symlink(target.c_str(), pathOf(suffix).c_str()), 0);

    SharedMemoryBlock block;
    block.openOrCreate(suffix, 4096);
    EXPECT_EQ(block.view(), nullptr);
    ::unlink(pathOf(suffix).c_str());
    ::unlink(target.c_str());
}

TEST(SharedMemoryBlock, ObjectDisappearsWithLastHandleAcrossProcesses)
{
    const auto suffix = test::uniqueSuffix("lifetime");
    {
        test::PeerProcess peer({"hold", suffix, "64", "60000", "77"});
        // The peer reports first=0 as it maps, and mine then reads its last argument, 77, as the
        // first word.
        ASSERT_EQ(peer.readLine(), "ready mapped=1 size=64 first=0");

        SharedMemoryBlock mine;
        mine.openOrCreate(suffix, 64);
        ASSERT_NE(mine.view(), nullptr);
        EXPECT_EQ(firstWord(mine), 77);
        peer.kill(SIGTERM);
        EXPECT_EQ(peer.wait(), 0);
        // With the peer gone, this process's handle alone keeps the object on disk.
        EXPECT_TRUE(exists(pathOf(suffix))) << "still held by this process";
    }
    // Leaving the scope closed mine, the last handle, and the object is removed.
    EXPECT_FALSE(exists(pathOf(suffix)));

    SharedMemoryBlock fresh;
    fresh.openOrCreate(suffix, 64);
    ASSERT_NE(fresh.view(), nullptr);
    EXPECT_EQ(firstWord(fresh), 0);
}

TEST(SharedMemoryBlock, ObjectOfKilledHolderIsReplacedByFreshOne)
{
    const auto suffix = test::uniqueSuffix("killed");
    test::PeerProcess peer({"hold", suffix, "64", "60000", "99"});
    ASSERT_EQ(peer.readLine(), "ready mapped=1 size=64 first=0");
    peer.kill(SIGKILL);
    // A peer killed by SIGKILL reports -SIGKILL from wait and runs no cleanup.
    EXPECT_EQ(peer.wait(), -SIGKILL);
    EXPECT_TRUE(exists(pathOf(suffix))) << "a crash leaves the file behind";

    SharedMemoryBlock next;
    next.openOrCreate(suffix, 64);
    ASSERT_NE(next.view(), nullptr);
    // The leftover file held 99 from the killed peer, so reading 0 proves a new object replaced
    // it.
    EXPECT_EQ(firstWord(next), 0) << "nobody held it, so the next instance starts afresh";
}
