// Runs a program that is not one of ours (Steinberg's validator) as a test, in
// the test namespace this launcher takes at start-up (TestNamespace.cpp):
//   tarnwick-run-isolated <program> [arguments...]
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 2;
    }
    ::execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
