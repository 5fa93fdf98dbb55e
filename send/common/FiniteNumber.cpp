#include "send/common/FiniteNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarnwick
{
namespace
{
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

std::optional<double> readFiniteNumber(std::string_view text)
{
    std::size_t i = 0;
    const auto skipDigits = [&]
    {
        const auto from = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i - from;
    };
    const auto skipSign = [&]
    {
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        return negative;
    };

    const bool negative = skipSign();
    const auto mantissa = i;
    const auto integerDigits = skipDigits();
    std::size_t fractionDigits = 0;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        fractionDigits = skipDigits();
    }
    if (integerDigits + fractionDigits == 0)
        return std::nullopt;
    const auto mantissaEnd = i;

    // Saturated: the text is at most a few MB, so this bound decides as well
    // as the exact exponent whether the magnitude is above 1 or below.
    constexpr long long exponentBound = 1LL << 40;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        const bool negativeExponent = skipSign();
        const auto from = i;
        if (skipDigits() == 0)
            return std::nullopt;
        for (auto k = from; k < i; ++k)
            exponent = std::min(exponentBound, exponent * 10 + (text[k] - '0'));
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;

    double value = 0.0;
    const auto* first = text.data() + mantissa;
    const auto [end, error] = std::from_chars(first, text.data() + i, value);
    if (error == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: the decimal exponent of the
        // first significant digit tells which (an all-zero mantissa is never
        // out of range).
        const auto digits = text.substr(mantissa, mantissaEnd - mantissa);
        const auto point = (long long) integerDigits;
        const auto firstSignificant = (long long) digits.find_first_not_of("0.");
        const auto order =
            (firstSignificant < point ? point - firstSignificant - 1 : point - firstSignificant) +
            exponent;
        if (order > 0)
            return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != text.data() + i || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace tarnwick
