// Kept apart from the framework's headers: Xlib's macros (None, Bool, Status) clash with them.
#include "tools/testhost/XDisplaySupport.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <set>
#include <tuple>

namespace tarnwick
{
namespace
{
// Without a window manager the framework asks for properties of atoms that do not exist,
// thousands of times in a run, so each kind of error is reported once.
int logAndIgnoreXError(Display*, XErrorEvent* event)
{
    static std::mutex mutex;
    static std::set<std::tuple<int, int, int>> reported;
    const std::tuple<int, int, int> kind{event->error_code, event->request_code, event->minor_code};
    const std::lock_guard lock(mutex);
    if (reported.insert(kind).second)
        std::fprintf(stderr, "testhost: ignored X error %d (request %d.%d); not reported again\n",
                     std::get<0>(kind), std::get<1>(kind), std::get<2>(kind));
    return 0;
}
} // namespace

void prepareXDisplayForHosting()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return;

    // The framework loads libX11 at run time too; the library is never closed, so the
    // handler stays installed for the life of the process.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (x11 == nullptr)
        return;

    using InitThreads = Status (*)();
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    if (auto initThreads = reinterpret_cast<InitThreads>(dlsym(x11, "XInitThreads")))
        initThreads();
    if (auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler")))
        setErrorHandler(logAndIgnoreXError);
}

} // namespace tarnwick
