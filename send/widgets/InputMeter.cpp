#include "send/widgets/InputMeter.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{

InputMeter::InputMeter(ResourceLookup lookupIn) : lookup(lookupIn) {}

InputMeter::~InputMeter() = default;

float InputMeter::dbForLevel(float linear)
{
    return linear > 0.0f ? std::max(20.0f * std::log10(linear), minDb) : minDb;
}

int InputMeter::frameForLevel(float levelDb)
{
    const auto v = (std::isnan(levelDb) || levelDb < minDb) ? minDb : std::min(maxDb, levelDb);
    const auto frame = (int) ((v - minDb) / (maxDb - minDb) * (float) lastFrame);
    return std::clamp(frame, 0, lastFrame);
}

bool InputMeter::setLevelDb(float levelDb)
{
    const auto frame = frameForLevel(levelDb);

    if (frame == currentFrame)
        return false;

    currentFrame = frame;
    loadFrame(frame);
    repaint();
    return true;
}

void InputMeter::loadFrame(int frame)
{
    frames.load(lookup, frame);
}

void InputMeter::paint(juce::Graphics& g)
{
    if (const auto* image = frames.load(lookup, currentFrame))
        g.drawImage(*image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

} // namespace tarnwick
