// No run of the suite writes into the home of whoever runs it. A test program started by hand
// opens every module's editor, and each editor creates its preset folder under Documents: in a
// home the program took for itself, never in the one it was started with.
#include "TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern "C" char** environ;

namespace tarnwick::test
{
namespace
{
/** Runs this test program again with one test selected, with `environment` as its whole
    environment; its exit status (-1 when it overran the deadline and was killed) and output. */
int runThisProgram(const std::string& test, const std::vector<std::string>& environment,
                   const juce::File& output)
{
    std::string program = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                              .getFullPathName()
                              .toStdString();
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {program.data(), filter.data(), nullptr};
    auto variables = environment;
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const auto outputPath = output.getFullPathName().toStdString();

    const pid_t child = ::fork();
    if (child == 0)
    {
        const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    int status = 0;
    for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; waited += 50)
    {
        if (waited > 120000)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        ::usleep(50000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TestHome, EditorsOpenedByATestProgramLeaveTheHomeItWasStartedWithUntouched)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "needs a display";

    const auto temp = juce::File::getSpecialLocation(juce::File::tempDirectory);
    const auto userHome = temp.getNonexistentChildFile("tk-someones-home", "");
    const auto output = temp.getNonexistentChildFile("tk-test-home-run", ".txt");
    const juce::String presetFolders[] = {"Documents/TarnwickSend/Presets",
                                          "Documents/TarnwickReceive/Presets"};

    // Started by hand from someone's shell; and, to show that the run does create the preset
    // folders in whatever home it keeps, started by a test program that hands on its home.
    for (const bool homeHandedOn : {false, true})
    {
        SCOPED_TRACE(homeHandedOn ? "home handed on" : "started by hand");
        userHome.deleteRecursively();
        ASSERT_TRUE(userHome.createDirectory());

        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string_view variable(*e);
            if (variable.substr(0, 5) != "HOME=" &&
                variable.substr(0, std::string_view(testHomeVariable).size() + 1) !=
                    std::string(testHomeVariable) + "=")
                environment.emplace_back(variable);
        }
        const auto home = userHome.getFullPathName().toStdString();
        environment.push_back("HOME=" + home);
        if (homeHandedOn)
            environment.push_back(std::string(testHomeVariable) + "=" + home);

        const int status = runThisProgram(
            "HostedEditors.EveryModulesEditorOpenAtOnceWhileAllFourPlay", environment, output);
        const auto printed = output.loadFileAsString();
        ASSERT_EQ(status, 0) << printed;
        ASSERT_TRUE(printed.contains("[  PASSED  ] 1 test")) << printed;

        for (const auto& folder : presetFolders)
            EXPECT_EQ(userHome.getChildFile(folder).isDirectory(), homeHandedOn) << folder;
        if (!homeHandedOn)
        {
            juce::StringArray left;
            for (const auto& f : userHome.findChildFiles(juce::File::findFilesAndDirectories, true,
                                                         "*", juce::File::FollowSymlinks::no))
                left.add(f.getRelativePathFrom(userHome));
            EXPECT_TRUE(left.isEmpty()) << left.joinIntoString(", ");
        }
    }
    userHome.deleteRecursively();
    output.deleteFile();
}

} // namespace
} // namespace tarnwick::test
