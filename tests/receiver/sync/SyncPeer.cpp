/*
 * Runs a sync_peer child and talks to it in lines. The constructor waits for its "ready" line,
 * send writes one newline-terminated command, readLine returns the next answer, and command pairs
 * one request with one reply. field reads numbers from answers, and realtimeMs gives a wall clock
 * that every process shares.
 */
#include "SyncPeer.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

namespace tarnwick::test
{

SyncPeer::SyncPeer(const std::string& edition, const std::string& blockName)
    : process({SYNC_PEER_PATH, edition, blockName}, 5000)
{
    // Closing its input ends the peer's message loop; it tears its Receiver
    // down as a host would.
    if (readLine() != "ready")
        throw std::runtime_error("sync_peer did not start");
}

void SyncPeer::send(const std::string& line)
{
    if (!process.write(line + "\n"))
        throw std::runtime_error("sync_peer is gone");
}

std::string SyncPeer::readLine(int timeoutMs)
{
    return process.readLine(timeoutMs).value_or("");
}

std::string SyncPeer::command(const std::string& line, int timeoutMs)
{
    send(line);
    return readLine(timeoutMs);
}

double field(const std::string& line, const std::string& key)
{
    const auto needle = key + "=";
    // A match counts only at the start or after a space, so the key "seen" skips "xseen=5".
    for (auto at = line.find(needle); at != std::string::npos; at = line.find(needle, at + 1))
        if (at == 0 || line[at - 1] == ' ')
            return std::stod(line.substr(at + needle.size()));
    return std::nan("");
}

long long realtimeMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long) ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

} // namespace tarnwick::test
