// The number reader every saved number goes through: where a magnitude beyond
// a double is told from one below it, and what is not a number at all.
#include "send/common/FiniteNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using tarnwick::readFiniteNumber;

TEST(FiniteNumber, ReadsDecimalNumbersInFullAndNothingElse)
{
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"-12.5", -12.5},
        {"0.1", 0.1},
        {"+7", 7.0},
        {"5.", 5.0},
        {".5E+1", 5.0},
        {"000123", 123.0},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4.9e-324", 4.9e-324},
        {"1e99999999999999999999", std::nullopt}, // an exponent past any integer type
        {"1000e306", std::nullopt},               // 1e309
        {"-0.001e312", std::nullopt},             // -1e309
        {"0.0001e-320", 0.0},                     // 1e-324
        {"-1e-400", -0.0},
        {"123456789e-99999999999999999999", 0.0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"1e+", std::nullopt},
        {"1.2.3", std::nullopt},
        {"--1", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"-nan", std::nullopt},
        {"1,5", std::nullopt},
        {" 1", std::nullopt},
        {"1\n", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto value = readFiniteNumber(c.text);
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value)
        {
            EXPECT_EQ(*value, *c.value);
            EXPECT_EQ(std::signbit(*value), std::signbit(*c.value));
        }
    }
}
