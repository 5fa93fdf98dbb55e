// Without a home the framework's documents folder falls back to the
// filesystem root: presets must then be unavailable, not written there.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The test's own environment, copied below without HOME so that the child probe starts with no
// home variable at all.
extern "C" char** environ;

namespace
{
TEST(PresetsWithoutHome, AreUnavailableAndWriteNothing)
{
    // Taking the passwd file away needs a chroot.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to chroot; the rule itself is tested in-process";

    // A fresh, empty folder that the probe chroots into and so sees as /; getNonexistentChildFile
    // keeps a leftover folder from being reused.
    const auto root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("tk-presets-nohome", "");
    ASSERT_TRUE(root.createDirectory());

    // Only entries that begin with exactly "HOME=" are dropped; if HOME still reached the probe,
    // it would exit with 2.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).substr(0, 5) != "HOME=")
            environment.emplace_back(*e);
    // Pointers into the strings of `environment`, which must stay alive until execve; the array
    // ends in the null that execve requires.
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = TARNWICK_NO_HOME_PROBE, folder = root.getFullPathName().toStdString();
    char* args[] = {program.data(), folder.data(), nullptr};

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // execve returns only on failure, and 127 then keeps that case apart from the probe's own
        // 0, 1 and 2.
        execve(program.c_str(), args, envp.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The probe saw this folder as its filesystem root, so it must still be empty, subfolders
    // included.
    EXPECT_TRUE(root.findChildFiles(juce::File::findFilesAndDirectories, true, "*",
                                    juce::File::FollowSymlinks::no)
                    .isEmpty());
    root.deleteRecursively();
}

} // namespace
