// Runs a program that is not one of ours (Steinberg's validator, the test host under valgrind)
// as a test, in the test namespace and home this launcher takes at start-up (TestNamespace.cpp,
// TestHome.cpp):
//   tarnwick-run-isolated <program> [arguments...]
// It waits for the program rather than becoming it, so that the home is removed afterwards.
#include <cerrno>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const pid_t child = ::fork();
    if (child < 0)
    {
        std::perror("fork");
        return 127;
    }
    if (child == 0)
    {
        ::execv(argv[1], argv + 1);
        std::perror(argv[1]);
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return 127;
    // Exit as the program did; a signal shows as a shell shows it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
