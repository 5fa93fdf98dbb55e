// Linked into every test program, beside TestNamespace.cpp: a program started without a test
// home (a developer running ctest or a test binary by hand) takes a fresh folder of its own as
// HOME before anything runs, and hands it on to the processes it starts (plug-ins, test hosts,
// peers, the validator). Whatever a test does there - an editor creating its preset folder
// under Documents, say - never reaches the home of whoever runs the suite. The program that
// took the folder removes it when it exits.
#include "TestHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
pid_t owner = 0;
std::string takenHome;

void removeTakenHome()
{
    // A child forked without exec that exits normally runs this too: the folder is not its own.
    if (::getpid() != owner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(takenHome, ignored);
}

// Static initialisation: still single-threaded, so setenv races nobody.
[[maybe_unused]] const bool homeTaken = []
{
    using tarnwick::test::testHomeVariable;
    if (const char* given = std::getenv(testHomeVariable); given != nullptr && *given != 0)
    {
        // Started by a test program: its home, unless that test took HOME away on purpose.
        if (std::getenv("HOME") != nullptr)
            ::setenv("HOME", given, 1);
        return true;
    }

    // X clients look for their authority under HOME unless told where it is.
    if (const char* home = std::getenv("HOME");
        home != nullptr && std::getenv("XAUTHORITY") == nullptr)
        ::setenv("XAUTHORITY", (std::string(home) + "/.Xauthority").c_str(), 1);

    std::error_code error;
    std::filesystem::create_directories(TARNWICK_TEST_HOMES, error);
    std::string pattern = std::string(TARNWICK_TEST_HOMES) + "/home-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        std::fprintf(stderr, "cannot create a test home in %s\n", TARNWICK_TEST_HOMES);
        std::_Exit(1);
    }
    takenHome = pattern;
    owner = ::getpid();
    std::atexit(removeTakenHome);

    ::setenv(testHomeVariable, takenHome.c_str(), 1);
    ::setenv("HOME", takenHome.c_str(), 1);
    // Tools that follow the XDG base folders fall back to folders under HOME.
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        ::unsetenv(variable);
    return true;
}();
} // namespace
