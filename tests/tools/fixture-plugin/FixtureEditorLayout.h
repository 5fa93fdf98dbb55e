#pragma once

#include <cstdint>

// What the fixture plug-in's editor shows, and where: shared by the editor and the tests
// that check its screenshots and click on it. Colours are 0xAARRGGBB.
namespace tarnwick::fixture::layout
{

struct Box
{
    int x, y, width, height;

    constexpr int centreX() const { return x + width / 2; }
    constexpr int centreY() const { return y + height / 2; }
};

constexpr int width = 320;
constexpr int height = 200;

// The background: four quadrants of plain colours, each quadrant's centre left uncovered.
constexpr Box topLeft{0, 0, width / 2, height / 2};
constexpr Box topRight{width / 2, 0, width / 2, height / 2};
constexpr Box bottomLeft{0, height / 2, width / 2, height / 2};
constexpr Box bottomRight{width / 2, height / 2, width / 2, height / 2};
constexpr uint32_t topLeftColour = 0xffc83c28;
constexpr uint32_t topRightColour = 0xff28a050;
constexpr uint32_t bottomLeftColour = 0xff2850c8;
constexpr uint32_t bottomRightColour = 0xffe0c020;

// A toggle bound to "mode" (on: "Position").
constexpr Box modeToggle{10, 10, 140, 25};
// A lamp filled with the colour of the current mode.
constexpr Box modeLamp{170, 10, 60, 25};
constexpr uint32_t lampAudioColour = 0xff000000;
constexpr uint32_t lampPositionColour = 0xffffffff;
// A horizontal slider bound to "gain", without a text box.
constexpr Box gainSlider{20, 165, 280, 30};

} // namespace tarnwick::fixture::layout
