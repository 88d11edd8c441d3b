#include "base/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace spectral::fmt {
namespace {

constexpr long double inf = std::numeric_limits<long double>::infinity();
constexpr long double nan = std::numeric_limits<long double>::quiet_NaN();

struct FloatCase {
    long double value;
    int precision; // or width, for the Str forms
    int digits;    // decimals or exponent digits
    std::string expected;
};

std::string describe(const FloatCase& c) {
    char text[96];
    std::snprintf(text, sizeof text, "value %.21Lg, %d, %d", c.value, c.precision, c.digits);
    return text;
}

TEST(FormatFixed, RoundsOnceAtTheCoarserOfPrecisionAndDecimals) {
    const std::vector<FloatCase> cases = {
        {3.14159265, 3, 5, "3.14000"},          // precision binds, the rest shows as 0
        {1234.5678, 6, 4, "1234.5700"},         // same, with an integer part
        {20 * 1000 / 11025.0, 3, 3, "1.810"},   // lifter threshold in ms at 11025 Hz
        {16000, 7, 1, "16000.0"},               // sampling rate
        {110 * 1000 / 22050.0, 6, 4, "4.9887"}, // decimals bind: hop in ms
        {160 * 1000 / 16000.0, 8, 2, "10.00"},
        {1.0 / 3, 8, 3, "0.333"},
        {0.125, 7, 2, "0.12"}, // exact tie: to even
        {0.375, 7, 2, "0.38"},
        {2.5, 7, 0, "2"}, // no decimal point without decimals
        {3.5, 7, 0, "4"},
        {2.675, 7, 2, "2.67"},    // the double is below the tie
        {1.25, 2, 5, "1.20000"},  // tie at the precision digit
        {0.0006, 8, 3, "0.001"},  // rounds up into the last decimal
        {9.9996, 8, 3, "10.000"}, // carry into a new decade
        {-1.23456, 8, 3, "-1.235"},
        {0, 8, 3, "0.000"},
        {-0.0, 8, 3, "0.000"},
        {-0.0004, 8, 3, "0.000"},            // rounds to zero: no sign
        {3.14159, 1, 3, "3.100"},            // precision below 2 counts as 2
        {1, 18, 25, "1.000000000000000000"}, // decimals clamp at 18
        {1, 8, -2, "1"},                     // and at 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed(c.value, c.precision, c.digits), c.expected) << describe(c);
}

TEST(FormatFixed, MoreIntegerDigitsThanPrecisionSwitchToScientificGeneral) {
    const std::vector<FloatCase> cases = {
        {123456789, 7, 1, "1.234568E8"}, {-123456789, 7, 1, "-1.234568E8"},
        {1.5e9, 7, 3, "1.5E009"}, // decimals are the minimum exponent digits
        {1e20, 15, 2, "1E20"},           {1e20, 15, 5, "1E20"}, // more than 4 forces none
        {99999.96, 5, 1, "1E5"},                                // becomes too wide only by rounding
        {9999999, 7, 1, "9999999.0"}, // exactly `precision` integer digits stay fixed
        {1234.5, 3, 3, "1.23E003"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed(c.value, c.precision, c.digits), c.expected) << describe(c);
}

TEST(FormatGeneral, ShortestFormAndBothSwitchesToScientific) {
    const std::vector<FloatCase> cases = {
        {123.456789, 6, 2, "123.457"},
        {-2.5, 6, 2, "-2.5"},
        {100, 6, 2, "100"}, // no bare point
        {0.5, 6, 2, "0.5"},
        {0, 6, 2, "0"},
        {-0.0, 6, 2, "0"},
        {1.25, 2, 0, "1.2"},           // tie to even
        {123456, 6, 2, "123456"},      // as many integer digits as the precision: fixed
        {1234567, 6, 2, "1.23457E06"}, // one more: scientific, no '+'
        {999999.5, 6, 2, "1E06"},      // too wide after rounding
        {-1e100, 6, 2, "-1E100"},
        {0.0001, 6, 2, "0.0001"}, // smallest fixed magnitude
        {0.00012345, 6, 2, "0.00012345"},
        {0.00005, 6, 2, "5E-05"},          // below 1e-4: scientific
        {0.0000999999999, 6, 2, "0.0001"}, // rounding decides, not the raw value
        {1.5e-7, 6, 2, "1.5E-07"},
        {-1.5e-7, 6, 2, "-1.5E-07"},
        {1.5e-7, 6, 5, "1.5E-7"}, // more than 4 exponent digits forces none
        {1.5e-7, 6, 4, "1.5E-0007"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(general(c.value, c.precision, c.digits), c.expected) << describe(c);
}

TEST(FormatExponent, SignedExponentWithMinimumDigits) {
    const std::vector<FloatCase> cases = {
        {1234.5, 3, 2, "1.23E+03"},
        {-0.000123456, 3, 2, "-1.23E-04"},
        {1.125, 3, 2, "1.12E+00"}, // tie to even
        {9.996, 3, 2, "1.00E+01"}, // carry moves the exponent
        {0, 3, 2, "0.00E+00"},
        {-0.0, 3, 2, "0.00E+00"},
        {1.5, 3, 0, "1.50E+0"},
        {1.5, 3, 4, "1.50E+0000"},
        {1.5, 3, 7, "1.50E+0"},                  // more than 4 forces none
        {1e100, 3, 2, "1.00E+100"},              // never cut
        {1.5, 25, 2, "1.50000000000000000E+00"}, // precision clamps at 18
        {1.5, 1, 2, "1.5E+00"},                  // and at 2
    };
    for (const auto& c : cases)
        EXPECT_EQ(exponent(c.value, c.precision, c.digits), c.expected) << describe(c);
}

TEST(FormatFloatToStr, FifteenDigitsGeneral) {
    const std::vector<std::pair<long double, std::string>> cases = {
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {-12.5, "-12.5"},
        {16000, "16000"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {18446744073709551615.0L, "1.84467440737096E19"},
        {0.0001, "0.0001"},
        {1e-5, "1E-5"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(floatToStr(value), expected) << expected;
}

TEST(FormatFloatToStrF, NonFiniteValues) {
    EXPECT_EQ(fixed(inf, 7, 1), "INF");
    EXPECT_EQ(fixed(-inf, 7, 1), "-INF");
    EXPECT_EQ(fixed(nan, 7, 1), "NAN");
    EXPECT_EQ(general(-inf, 6, 2), "-INF");
    EXPECT_EQ(general(nan, 6, 2), "NAN");
    EXPECT_EQ(exponent(inf, 3, 2), "INF");
    EXPECT_EQ(floatToStr(-nan), "NAN");
}

TEST(FormatStrReal, FixedRightAlignedNeverCut) {
    const std::vector<FloatCase> cases = {
        {3.14159, 8, 4, "  3.1416"}, // F8.4
        {-3.14159, 8, 4, " -3.1416"},
        {2.71828, 8, 3, "   2.718"},     // F8.3
        {1234.5, 12, 4, "   1234.5000"}, // F12.4
        {0.125, 0, 2, "0.12"},           // tie to even
        {2.5, 3, 0, "  2"},              // no point without decimals
        {16000, 5, 0, "16000"},
        {123456.789, 8, 3, "123456.789"}, // wider than asked: not cut
        {0, 8, 3, "   0.000"},
        {-0.0, 8, 3, "   0.000"},
        {-0.0001, 8, 3, "  -0.000"}, // a negative value keeps its sign
        {123456789012345678901.0L, 0, 1, "123456789012345679000.0"}, // 18 digits
        {0.1, 0, 20, "0.10000000000000001000"},                      // 17 decimals below 10
    };
    for (const auto& c : cases)
        EXPECT_EQ(strReal(c.value, c.precision, c.digits), c.expected) << describe(c);
}

TEST(FormatStrReal, HugeValuesAndNegativeDecimalsUseTheScientificForm) {
    EXPECT_EQ(strReal(1e40, 12, 4), " 1.000E+0040");
    EXPECT_EQ(strReal(1234.5, 12, -1), " 1.234E+0003");
}

TEST(FormatStrExp, SignBlankFourDigitExponent) {
    const std::vector<FloatCase> cases = {
        {1234.5, 12, 0, " 1.234E+0003"}, // E12; tie to even
        {-0.000123456, 12, 0, "-1.235E-0004"},
        {9.9996, 12, 0, " 1.000E+0001"},
        {0, 12, 0, " 0.000E+0000"},
        {-0.0, 12, 0, " 0.000E+0000"},
        {1e-300, 12, 0, " 1.000E-0300"},
        {1.5, 5, 0, " 1.5E+0000"},                    // at least two digits: never cut
        {1.5, 28, 0, "   1.50000000000000000E+0000"}, // at most 18 digits, then blanks
    };
    for (const auto& c : cases) EXPECT_EQ(strExp(c.value, c.precision), c.expected) << describe(c);
}

TEST(FormatStr, NonFiniteValuesInReportColumns) {
    EXPECT_EQ(strReal(inf, 6, 2), "  +Inf");
    EXPECT_EQ(strReal(-inf, 6, 2), "  -Inf");
    EXPECT_EQ(strReal(nan, 6, 2), "   Nan");
    EXPECT_EQ(strExp(-inf, 12), "        -Inf");
    EXPECT_EQ(strReal(nan, 0, 2), "Nan");
}

TEST(FormatStrInt, RightAlignedNeverCut) {
    EXPECT_EQ(strInt(5, 3), "  5");
    EXPECT_EQ(strInt(-12, 4), " -12");
    EXPECT_EQ(strInt(12345, 3), "12345");
    EXPECT_EQ(strInt(0, 0), "0");
    EXPECT_EQ(strInt(-9223372036854775807LL - 1, 1), "-9223372036854775808");
}

TEST(FormatRightAlign, PadsOnTheLeftOnly) {
    EXPECT_EQ(rightAlign("abc", 5), "  abc");
    EXPECT_EQ(rightAlign("abc", 3), "abc");
    EXPECT_EQ(rightAlign("abcdef", 3), "abcdef");
    EXPECT_EQ(rightAlign("", 2), "  ");
    EXPECT_EQ(rightAlign("x", -1), "x");
}

TEST(FormatRoundHalfEven, TiesGoToTheEvenNeighbour) {
    const std::vector<std::pair<long double, long long>> cases = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999, 2},
        {2.5000001, 3},
        {-2.6, -3},
        {0.49999999999999994, 0}, // the double just below one half
        {9007199254740993.0L, 9007199254740993LL},
        {-9223372036854775808.0L, -9223372036854775807LL - 1},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(roundHalfEven(value), expected) << static_cast<double>(value);
}

TEST(FormatRoundHalfEven, ThrowsOutsideTheIntegerRange) {
    EXPECT_THROW(roundHalfEven(nan), std::out_of_range);
    EXPECT_THROW(roundHalfEven(inf), std::out_of_range);
    EXPECT_THROW(roundHalfEven(9223372036854775808.0L), std::out_of_range);
    EXPECT_THROW(roundHalfEven(-9223372036854775809.0L), std::out_of_range);
}

std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute,
                                                int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

TEST(FormatTimeStamp, DayMonthYearAndTwentyFourHourClock) {
    EXPECT_EQ(timeStamp(localTime(2024, 3, 5, 7, 8, 9)), "05.03.2024 07:08:09");
    EXPECT_EQ(timeStamp(localTime(1999, 12, 31, 23, 59, 58)), "31.12.1999 23:59:58");
    // Fractions of a second are dropped, not rounded.
    EXPECT_EQ(timeStamp(localTime(2024, 3, 5, 7, 8, 9) + std::chrono::milliseconds(999)),
              "05.03.2024 07:08:09");
}

TEST(FormatTimeStamp, NowHasTheFixedLayout) {
    const std::string text = timeStampNow();
    ASSERT_EQ(text.size(), 19u) << text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char expected = i == 2 || i == 5     ? '.'
                              : i == 10            ? ' '
                              : i == 13 || i == 16 ? ':'
                                                   : '#';
        if (expected == '#')
            EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
        else
            EXPECT_EQ(text[i], expected) << text;
    }
}

} // namespace
} // namespace spectral::fmt

// Values that are doubles are rounded through the double's exact conversion, the others through
// printf's extended one: both must give the same digits, ties included, or a read-out and a
// report line of the same value would differ.
TEST(FormatRounding, DoubleConversionAgreesWithExtendedPrintf) {
    std::mt19937_64 random(7);
    std::vector<double> values = {0.125, 0.375, 2.5, 1e-7, 12345.678, 0.1, 9.995, 1e300, 5e-324};
    for (int k = 0; k < 3000; ++k) {
        const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(random);
        const int exponent = std::uniform_int_distribution<int>(-30, 30)(random);
        values.push_back(mantissa * std::pow(10.0, exponent));
    }
    for (double v : values)
        for (int precision : {0, 1, 2, 5, 7, 14, 17}) {
            char wide[512], narrow[512];
            for (auto [format, letter] : {std::pair{std::chars_format::scientific, 'e'},
                                          std::pair{std::chars_format::fixed, 'f'}}) {
                if (letter == 'f' && std::fabs(v) > 1e40) continue;
                const std::string layout = std::string("%.*L") + letter;
                std::snprintf(wide, sizeof wide, layout.c_str(), precision, (long double)v);
                const auto end =
                    std::to_chars(narrow, narrow + sizeof narrow, v, format, precision).ptr;
                EXPECT_EQ(std::string(narrow, end), wide) << v << " " << letter << precision;
            }
        }
}
