/*
 * Maps a level in dB onto one of the 129 GATE_ frames and passes it to FilmstripMeter::showFrame.
 * paint draws only that frame, so whatever lies behind the meter shows through around it.
 */
#include "send/widgets/InputMeter.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{

InputMeter::InputMeter(ResourceLookup lookup)
    : FilmstripMeter(lookup, Filmstrip("GATE_", 5, 0, lastFrame), 0)
{
}

InputMeter::~InputMeter() = default;

float InputMeter::dbForLevel(float linear)
{
    return linear > 0.0f ? std::max(20.0f * std::log10(linear), minDb) : minDb;
}

int InputMeter::frameForLevel(float levelDb)
{
    const auto v = (std::isnan(levelDb) || levelDb < minDb) ? minDb : std::min(maxDb, levelDb);
    // Example: -30 dB gives (30 / 60) * 128 = 64. The clamp keeps the float-to-int result within
    // 0..128.
    const auto frame = (int) ((v - minDb) / (maxDb - minDb) * (float) lastFrame);
    return std::clamp(frame, 0, lastFrame);
}

bool InputMeter::setLevelDb(float levelDb)
{
    return showFrame(frameForLevel(levelDb));
}

void InputMeter::paint(juce::Graphics& g)
{
    drawCurrentFrame(g);
}

} // namespace tarnwick
