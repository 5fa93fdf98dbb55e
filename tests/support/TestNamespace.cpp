// Linked into every test program: a program started without a shared-memory
// namespace (a developer running ctest or a test binary by hand) takes one of
// its own before anything runs, and hands it on to the processes it starts
// (peers, test hosts, the validator), so no test ever opens the objects of a
// user's running session. A namespace given from outside is kept, so that
// several processes started by hand can share one.
#include "bus/platform/NamedSharedObject.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Static initialisation: still single-threaded, so setenv races nobody.
[[maybe_unused]] const bool namespaceTaken = []
{
    const char* variable = tarnwick::platform::NamedSharedObject::namespaceVariable;
    const char* given = std::getenv(variable);
    if (given == nullptr || *given == 0)
        ::setenv(variable, ("test" + std::to_string(::getpid())).c_str(), 1);
    return true;
}();
} // namespace
