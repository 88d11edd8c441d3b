// Number and time texts in the layouts the system's messages, reports and stored files use: the
// fixed, general and exponent layouts with a precision, the plain general text of 15 digits, the
// right-aligned report columns (fixed with a width, exponent with a width, integers), and the
// report time stamp.
//
// Conventions shared by every function here:
// - Rounding is to nearest with ties to even, decided on the exact decimal value of the binary
//   number (the digits come from glibc's correctly rounded printf family).
// - The decimal separator is always '.', whatever the C locale says.
// - Negative zero prints as zero.
// - Non-finite values: fixed, general, exponent and floatToStr write "INF", "-INF" and "NAN";
//   the report columns (strReal, strExp) write "+Inf", "-Inf" and "Nan" right-aligned in the
//   width.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace spectral::fmt {

// Fixed layout with a precision and a count of decimals. The value is rounded once, at whichever is
// coarser: `precision` significant digits or `decimals` decimals; digits beyond the precision
// show as 0: fixed(3.14159265, 3, 5) == "3.14000". When the rounded value has more integer
// digits than `precision`, the text switches to the general layout in scientific form with
// `decimals` as the minimum exponent digit count: fixed(123456789, 7, 1) == "1.234568E8".
// precision is clamped to 2..18, decimals to 0..18.
std::string fixed(long double value, int precision, int decimals);

// General layout with a precision and a minimum exponent digit count: the rounded digits with
// trailing zeros and a bare decimal point removed. Scientific when the rounded value has more
// integer digits than `precision` or is below 1e-4 in magnitude (0.0001 stays fixed, 0.00005
// becomes "5E-05" with expDigits 2). The exponent carries a sign only when negative and has at
// least expDigits digits (none forced when expDigits > 4): general(123.456789, 6, 2) == "123.457",
// general(1.5e-7, 6, 2) == "1.5E-07", general(1234567, 6, 2) == "1.23457E06". precision is clamped
// to 2..18.
std::string general(long double value, int precision, int expDigits);

// Exponent layout with a precision and a minimum exponent digit count: "-d.ddddE+xx" with
// `precision` significant digits (one before the point), the exponent always signed and at least
// expDigits digits long (none forced when expDigits > 4): exponent(1234.5, 3, 2) == "1.23E+03".
// precision is clamped to 2..18.
std::string exponent(long double value, int precision, int expDigits);

// The plain number text: general with 15 significant digits and no minimum exponent digits.
std::string floatToStr(long double value);

// A report column: fixed notation with `decimals` decimals (no point when 0),
// right-aligned in `width`, never cut. It carries at most 18 significant
// digits (17 decimals below 10) and shows the rest as 0, keeps the '-' of a negative value that
// rounds to zero ("-0.00"), and uses the strExp layout for magnitudes from 1e36 up.
// The report's F12.4, F8.4 and F8.3 are strReal(x, 12, 4), strReal(x, 8, 4), strReal(x, 8, 3).
std::string strReal(long double value, int width, int decimals);

// A report column in exponent form: a sign character (blank or '-'), one digit, '.', width - 9
// more digits, 'E', the exponent's sign and four exponent digits; width - 8 significant digits,
// clamped to 2..18, so the text is never shorter than 10 characters and is padded on the left
// when the width asks for more than 26. The report's E12 is strExp(x, 12): " 1.235E+0003".
std::string strExp(long double value, int width);

// An integer report column: the decimal text right-aligned in `width`, never cut.
std::string strInt(long long value, int width);

// The text preceded by as many blanks as make it `width` long; a longer text is returned whole.
std::string rightAlign(std::string_view text, int width);

// Round to nearest, ties to even. Throws std::out_of_range for NaN, infinities and values
// outside the range of long long: a value that does not fit is an error, not a wrap-around.
long long roundHalfEven(long double value);

// Local date and time as "dd.mm.yyyy hh:nn:ss" (24-hour clock, nn = minutes).
std::string timeStamp(std::chrono::system_clock::time_point when);
std::string timeStampNow();

} // namespace spectral::fmt
