#pragma once

#include "send/widgets/InputMeter.h"

namespace tarnwick
{

/** The Receiver VORN's side-chain level meter: an InputMeter under its own name. */
class SidechainMeter : public InputMeter
{
public:
    using InputMeter::InputMeter;
};

} // namespace tarnwick
