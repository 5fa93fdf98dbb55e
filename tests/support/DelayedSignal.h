#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tarnwick::test
{

/** Whether every output channel is the input shifted by exactly `delay`
    samples, with silence before: what a plug-in whose delay the host
    compensates must give, sample by sample. */
inline ::testing::AssertionResult isDelayedBy(const std::vector<std::vector<float>>& output,
                                              const std::function<float(int, std::int64_t)>& input,
                                              int delay)
{
    for (size_t c = 0; c < output.size(); ++c)
        for (size_t n = 0; n < output[c].size(); ++n)
        {
            const auto source = (std::int64_t) n - delay;
            const float expected = source < 0 ? 0.0f : input((int) c, source);
            if (output[c][n] != expected)
                return ::testing::AssertionFailure() << "channel " << c << " sample " << n << ": "
                                                     << output[c][n] << " instead of " << expected;
        }
    return ::testing::AssertionSuccess();
}

} // namespace tarnwick::test
