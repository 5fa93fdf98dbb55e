// Kept apart from the framework's headers: Xlib's macros (None, Bool, Status) clash with them.
#include "tools/testhost/XDisplaySupport.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace tarnwick
{
namespace
{
int logAndIgnoreXError(Display*, XErrorEvent* event)
{
    std::fprintf(stderr, "testhost: ignored X error %d (request %d.%d)\n", (int) event->error_code,
                 (int) event->request_code, (int) event->minor_code);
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
