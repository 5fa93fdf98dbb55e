/*
 * Maps a gain reduction onto one of 86 vu_ frames through a table of scale points, interpolating
 * between neighbours. It feeds the result to FilmstripMeter::showFrame. It starts on frame 85,
 * which is no reduction, and paints its grey background before the frame.
 */
#include "send/widgets/VUMeter.h"

#include <array>
#include <cmath>

namespace tarnwick
{

namespace
{
// One point of the meter scale, pairing a reduction with its frame. Points are sorted by rising
// db.
struct ScalePoint
{
    float db;
    int frame;
};

// Gain reduction in dB and the frame that shows it; frames between points are interpolated.
constexpr std::array<ScalePoint, 14> vuFrameTable{{{0.0f, 85},
                                                   {1.0f, 74},
                                                   {2.0f, 65},
                                                   {3.0f, 57},
                                                   {4.0f, 50},
                                                   {5.0f, 43},
                                                   {6.0f, 38},
                                                   {7.0f, 33},
                                                   {10.0f, 22},
                                                   {12.0f, 16},
                                                   {15.0f, 14},
                                                   {18.0f, 11},
                                                   {20.0f, 5},
                                                   {22.0f, 0}}};
} // namespace

VUMeter::VUMeter(ResourceLookup lookup)
    : FilmstripMeter(lookup, Filmstrip("vu_", 4, 0, lastFrame), lastFrame)
{
    // paint fills the whole bounds, so JUCE need not paint anything behind the meter.
    setOpaque(true);
}

VUMeter::~VUMeter() = default;

int VUMeter::frameForReduction(float reductionDb)
{
    // The sign is dropped and the value capped at 22 dB, the last point, so the search below
    // always ends inside the table. NaN maps to frame 85.
    const auto v = std::isnan(reductionDb) ? 0.0f : std::min(std::abs(reductionDb), 22.0f);

    size_t i = 0;
    // Stops at the first point whose db is not below v, or at the last point.
    while (i + 1 < vuFrameTable.size() && v > vuFrameTable[i].db)
        ++i;

    const auto& point = vuFrameTable[i];

    // An exact hit, or 0 dB at the first point, needs no interpolation.
    if (i == 0 || v == point.db)
        return point.frame;

    const auto& previous = vuFrameTable[i - 1];
    // Example: 8 dB stops at the 10 dB point (frame 22) with 7 dB (frame 33) before it. That gives
    // 1/3 * (22 - 33) + 33 = 29.33, rounded to 29.
    const auto f =
        (v - previous.db) / (point.db - previous.db) * (float) (point.frame - previous.frame) +
        (float) previous.frame;
    return (int) std::round(f);
}

bool VUMeter::setReductionDb(float reductionDb)
{
    return showFrame(frameForReduction(reductionDb));
}

void VUMeter::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
    drawCurrentFrame(g);
}

} // namespace tarnwick
