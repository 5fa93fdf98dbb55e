#pragma once

#include "LineProcess.h"

#include <string>

namespace tarnwick::test
{

/** A sync_peer child process: a Receiver in another process that takes one
    command per line and answers with one line. */
class SyncPeer
{
public:
    SyncPeer(const std::string& edition, const std::string& blockName);

    void send(const std::string& line);
    /** The next answer line; empty when the peer said nothing for timeoutMs. */
    std::string readLine(int timeoutMs = 10000);
    std::string command(const std::string& line, int timeoutMs = 10000);

private:
    LineProcess process;
};

/** The number after `key=` in an answer; NaN when there is none. */
double field(const std::string& line, const std::string& key);

/** Milliseconds on CLOCK_REALTIME, the same in every process. */
long long realtimeMs();

} // namespace tarnwick::test
