#pragma once

namespace tarnwick
{

// Makes Xlib safe for a console host that is not a framework application: XInitThreads
// before any other Xlib call, and an error handler that logs and carries on, because the
// default handler ends the process on errors (BadAtom without a window manager) that
// hosted editors can provoke. Does nothing without a DISPLAY or without libX11.
void prepareXDisplayForHosting();

} // namespace tarnwick
