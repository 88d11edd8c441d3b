// Number and time texts in the layouts of the original Delphi program: FloatToStrF (ffFixed,
// ffGeneral, ffExponent), FloatToStr, Pascal Str with a width, and the report time stamp.
//
// Conventions shared by every function here:
// - Rounding is to nearest with ties to even, decided on the exact decimal value of the binary
//   number (the digits come from glibc's correctly rounded printf family).
// - The decimal separator is always '.', whatever the C locale says.
// - Negative zero prints as zero.
// - Non-finite values: the FloatToStrF family writes "INF", "-INF" and "NAN"; the Pascal Str
//   family writes "+Inf", "-Inf" and "Nan" right-aligned in the width, as Delphi's Str does.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace spectral::fmt {

// FloatToStrF(value, ffFixed, precision, decimals). The value is rounded once, at whichever is
// coarser: `precision` significant digits or `decimals` decimals; digits beyond the precision
// show as 0: fixed(3.14159265, 3, 5) == "3.14000". When the rounded value has more integer
// digits than `precision`, Delphi switches to its general layout in scientific form with
// `decimals` as the minimum exponent digit count: fixed(123456789, 7, 1) == "1.234568E8".
// precision is clamped to 2..18, decimals to 0..18.
std::string fixed(long double value, int precision, int decimals);

// FloatToStrF(value, ffGeneral, precision, expDigits): the rounded digits with trailing zeros
// and a bare decimal point removed. Scientific when the rounded value has more integer digits
// than `precision` or is below 1e-4 in magnitude (Delphi's own threshold: 0.0001 stays fixed,
// 0.00005 becomes "5E-05" with expDigits 2). The exponent carries a sign only when negative
// and has at least expDigits digits (none forced when expDigits > 4):
// general(123.456789, 6, 2) == "123.457", general(1.5e-7, 6, 2) == "1.5E-07",
// general(1234567, 6, 2) == "1.23457E06". precision is clamped to 2..18.
std::string general(long double value, int precision, int expDigits);

// FloatToStrF(value, ffExponent, precision, expDigits): "-d.ddddE+xx" with `precision`
// significant digits (one before the point), the exponent always signed and at least expDigits
// digits long (none forced when expDigits > 4): exponent(1234.5, 3, 2) == "1.23E+03".
// precision is clamped to 2..18.
std::string exponent(long double value, int precision, int expDigits);

// FloatToStr: general with 15 significant digits and no minimum exponent digits.
std::string floatToStr(long double value);

// Pascal Str(x:width:decimals): fixed notation with `decimals` decimals (no point when 0),
// right-aligned in `width`, never cut. Like Delphi's Str it carries at most 18 significant
// digits (17 decimals below 10) and shows the rest as 0, keeps the '-' of a negative value that
// rounds to zero ("-0.00"), and uses the strExp layout for magnitudes from 1e36 up.
// The report's F12.4, F8.4 and F8.3 are strReal(x, 12, 4), strReal(x, 8, 4), strReal(x, 8, 3).
std::string strReal(long double value, int width, int decimals);

// Pascal Str(x:width) for reals: a sign character (blank or '-'), one digit, '.', width - 9
// more digits, 'E', the exponent's sign and four exponent digits; width - 8 significant digits,
// clamped to 2..18, so the text is never shorter than 10 characters and is padded on the left
// when the width asks for more than 26. The report's E12 is strExp(x, 12): " 1.235E+0003".
std::string strExp(long double value, int width);

// Pascal Str(i:width) for integers: the decimal text right-aligned in `width`, never cut.
std::string strInt(long long value, int width);

// The text preceded by as many blanks as make it `width` long; a longer text is returned whole.
std::string rightAlign(std::string_view text, int width);

// Round to nearest, ties to even (Delphi's Round). Throws std::out_of_range for NaN, infinities
// and values outside the range of long long, the way Delphi's Round raises on them.
long long roundHalfEven(long double value);

// Local date and time as "dd.mm.yyyy hh:nn:ss" (24-hour clock, nn = minutes).
std::string timeStamp(std::chrono::system_clock::time_point when);
std::string timeStampNow();

} // namespace spectral::fmt
