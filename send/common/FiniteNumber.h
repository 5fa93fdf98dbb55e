#pragma once

#include <optional>
#include <string_view>

namespace tarnwick
{

/**
    The value of text that is a decimal number and nothing else: an optional
    sign, digits with an optional fraction, an optional exponent ("-12.5",
    "1e3", ".5"). Blanks, hexadecimal, "inf", "nan", trailing characters and a
    magnitude beyond the largest double give nothing; a magnitude below the
    smallest gives zero of its sign. Independent of the C locale.
*/
std::optional<double> readFiniteNumber(std::string_view text);

} // namespace tarnwick
