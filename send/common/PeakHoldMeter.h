#pragma once

#include <atomic>
#include <cstdint>

namespace tarnwick
{

/**
    A level meter for the editors: the linear peak of each block, held while
    louder blocks arrive and otherwise falling by 20 dB per second of audio.
    The audio thread updates it; the editor reads the level at display refresh.
*/
class PeakHoldMeter
{
public:
    /** Readings below this are shown as silence. */
    static constexpr float floor = 1.0e-6f;

    /** Restarts the hold and the fall for a sample rate; the level shown
        stays until the next block (clear() drops it too). */
    void prepare(double sampleRate) noexcept;
    /** One block of n samples whose peak was blockPeak. */
    void update(float blockPeak, int numSamples) noexcept;
    /** A bypassed block: the display drops to 0, the held peak stays. */
    void showBypassed() noexcept { inputLevel.store(0.0f, std::memory_order_relaxed); }
    /** Drops both the display and the held peak. */
    void clear() noexcept
    {
        inputPeakHold = 0.0f;
        showBypassed();
    }

    float getLevel() const noexcept { return inputLevel.load(std::memory_order_relaxed); }

private:
    std::atomic<float> inputLevel{0.0f};
    float inputPeakHold = 0.0f;
    double meterSampleRate = 0.0;
    std::int32_t decayBlockSize = 0;
    float decayPerBlock = 1.0f;
};

} // namespace tarnwick
