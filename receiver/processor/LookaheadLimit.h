#pragma once

namespace tarnwick
{

/** The delay `capSamples` at `sampleRate` rounded down to whole milliseconds,
    at most `maxMs`: a lookahead whose delay fits the cap. Where a Receiver's
    delay line cannot hold the chosen lookahead, it applies, reports and
    advertises this one, so that the Sends, which adopt milliseconds, delay by
    the same samples. */
int cappedLookaheadMs(int capSamples, double sampleRate, int maxMs) noexcept;

} // namespace tarnwick
