#pragma once

namespace tarnwick
{

// How the host answers a plug-in whose latency changed (VST3 restartComponent with
// kLatencyChanged).
enum class RestartMode
{
    ignore,     // it takes the new latency and nothing more, as the framework's host does
    reactivate, // it also de-activates the plug-in, sets up processing again and
                // re-activates it, before the plug-in's call returns, as some DAWs do
};

} // namespace tarnwick
