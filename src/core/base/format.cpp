#include "base/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace spectral::fmt {

namespace {

// A rounded decimal: value = 0.digits x 10^pointPos.
// digits has no trailing zeros; empty digits means zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int pointPos = 0;

    bool isZero() const { return digits.empty(); }
    // The digit at a position counted from the first significant one; zeros outside.
    char digitAt(int i) const {
        return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)]
                                                             : '0';
    }
};

// printf with "%L..." into a string of the length it needs. printf writes the C locale's decimal
// point, which a GUI may have changed; the parsers below take any non-digit as the point.
std::string printLongDouble(const char* format, int precision, long double value) {
    char small[64];
    int n = std::snprintf(small, sizeof small, format, precision, value);
    if (n < 0) throw std::runtime_error("number formatting failed");
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, std::size_t(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), format, precision, value);
    return std::string(big.data(), std::size_t(n));
}

void stripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.pointPos = 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The exact decimal rounding of a value, as printf's "%.*Le" or "%.*Lf" gives it. Most values
// are doubles widened to long double: for them the shortest exact conversion of the double gives
// the same digits, many times faster than the extended one (read-outs are formatted every
// portion).
std::string exactDigits(long double value, int precision, std::chars_format format) {
    const double narrow = static_cast<double>(value);
    if (static_cast<long double>(narrow) == value) {
        char buffer[400];
        const auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, narrow, format, precision);
        if (error == std::errc{}) return std::string(buffer, end);
    }
    return printLongDouble(format == std::chars_format::scientific ? "%.*Le" : "%.*Lf", precision,
                           value);
}

// |value| rounded to `significant` digits; `magnitude` must be finite and >= 0.
Decimal roundSignificant(long double magnitude, int significant) {
    Decimal d;
    if (magnitude == 0) return d;
    const std::string text =
        exactDigits(magnitude, significant - 1, std::chars_format::scientific);
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (isDigit(text[i])) d.digits.push_back(text[i]);
    d.pointPos = std::stoi(text.substr(i + 1)) + 1;
    stripTrailingZeros(d);
    return d;
}

// |value| rounded to `decimals` decimals; `magnitude` must be finite and >= 0.
Decimal roundDecimals(long double magnitude, int decimals) {
    const std::string text = exactDigits(magnitude, decimals, std::chars_format::fixed);
    std::string all;
    int integerDigits = -1;
    for (char c : text) {
        if (isDigit(c))
            all.push_back(c);
        else if (integerDigits < 0)
            integerDigits = static_cast<int>(all.size());
    }
    if (integerDigits < 0) integerDigits = static_cast<int>(all.size());
    Decimal d;
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return d;
    d.digits = all.substr(first);
    d.pointPos = integerDigits - static_cast<int>(first);
    stripTrailingZeros(d);
    return d;
}

// One rounding at the coarser of `significant` digits and `decimals` decimals. The exponent of the
// significant-digit rounding decides which is coarser; when that rounding carried into a new decade
// (9.99 -> 10.0) both roundings give the same power of ten, so the carried exponent cannot pick a
// wrong result.
Decimal roundFixed(long double magnitude, int significant, int decimals) {
    Decimal bySignificance = roundSignificant(magnitude, significant);
    if (bySignificance.isZero()) return bySignificance;
    const int decade = bySignificance.pointPos - 1;
    if (decade >= significant - 1 - decimals) return bySignificance;
    return roundDecimals(magnitude, decimals);
}

void setSign(Decimal& d, long double value) {
    d.negative = std::signbit(value) && !d.isZero();
}

std::string exponentText(int exp, bool forcePlus, int minDigits) {
    std::string out = "E";
    if (exp < 0) {
        out += '-';
        exp = -exp;
    } else if (forcePlus) {
        out += '+';
    }
    std::string digits = std::to_string(exp);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return out + digits;
}

// At most four exponent digits can be asked for; a larger request forces none.
int minimumExponentDigits(int requested) {
    return requested > 4 || requested < 0 ? 0 : requested;
}

// Integer part, then `decimals` decimals (no point when there are none).
std::string fixedLayout(const Decimal& d, int decimals) {
    std::string out = d.negative ? "-" : "";
    if (d.pointPos > 0) {
        for (int i = 0; i < d.pointPos; ++i) out += d.digitAt(i);
    } else {
        out += '0';
    }
    if (decimals > 0) {
        out += '.';
        for (int i = 0; i < decimals; ++i) out += d.digitAt(d.pointPos + i);
    }
    return out;
}

// The general layout of an already rounded decimal.
std::string generalLayout(const Decimal& d, int precision, int expDigits) {
    if (d.isZero()) return "0";
    std::string out = d.negative ? "-" : "";
    const int tail = static_cast<int>(d.digits.size());
    if (d.pointPos > precision || d.pointPos < -3) {
        out += d.digits[0];
        if (tail > 1) out += '.' + d.digits.substr(1);
        return out + exponentText(d.pointPos - 1, false, minimumExponentDigits(expDigits));
    }
    if (d.pointPos > 0) {
        for (int i = 0; i < d.pointPos; ++i) out += d.digitAt(i);
        if (tail > d.pointPos) out += '.' + d.digits.substr(static_cast<std::size_t>(d.pointPos));
        return out;
    }
    return out + "0." + std::string(static_cast<std::size_t>(-d.pointPos), '0') + d.digits;
}

std::string floatSpecial(long double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string strSpecial(long double value, int width) {
    if (std::isnan(value)) return rightAlign("Nan", width);
    return rightAlign(value < 0 ? "-Inf" : "+Inf", width);
}

int clampPrecision(int precision) {
    return std::clamp(precision, 2, 18);
}

} // namespace

std::string fixed(long double value, int precision, int decimals) {
    if (!std::isfinite(value)) return floatSpecial(value);
    precision = clampPrecision(precision);
    decimals = std::clamp(decimals, 0, 18);
    Decimal d = roundFixed(std::fabs(value), precision, decimals);
    setSign(d, value);
    if (d.pointPos > precision) return generalLayout(d, precision, decimals);
    return fixedLayout(d, decimals);
}

std::string general(long double value, int precision, int expDigits) {
    if (!std::isfinite(value)) return floatSpecial(value);
    precision = clampPrecision(precision);
    Decimal d = roundSignificant(std::fabs(value), precision);
    setSign(d, value);
    return generalLayout(d, precision, expDigits);
}

std::string exponent(long double value, int precision, int expDigits) {
    if (!std::isfinite(value)) return floatSpecial(value);
    precision = clampPrecision(precision);
    Decimal d = roundSignificant(std::fabs(value), precision);
    setSign(d, value);
    std::string out = d.negative ? "-" : "";
    out += d.digitAt(0);
    out += '.';
    for (int i = 1; i < precision; ++i) out += d.digitAt(i);
    return out +
           exponentText(d.isZero() ? 0 : d.pointPos - 1, true, minimumExponentDigits(expDigits));
}

std::string floatToStr(long double value) {
    return general(value, 15, 0);
}

std::string strReal(long double value, int width, int decimals) {
    if (!std::isfinite(value)) return strSpecial(value, width);
    // A negative decimal count asks for the scientific form.
    if (decimals < 0) return strExp(value, width);
    const long double magnitude = std::fabs(value);
    if (magnitude >= 1e36L) return strExp(value, width);
    decimals = std::min(decimals, 216);
    // Str works on 18 digits counted from the units digit or the first significant one,
    // whichever comes first.
    Decimal d = magnitude < 10 ? roundDecimals(magnitude, std::min(decimals, 17))
                               : roundFixed(magnitude, 18, decimals);
    d.negative = std::signbit(value) && value != 0;
    return rightAlign(fixedLayout(d, decimals), width);
}

std::string strExp(long double value, int width) {
    if (!std::isfinite(value)) return strSpecial(value, width);
    const int significant = std::clamp(width - 8, 2, 18);
    const Decimal d = roundSignificant(std::fabs(value), significant);
    std::string out = std::signbit(value) && value != 0 ? "-" : " ";
    out += d.digitAt(0);
    out += '.';
    for (int i = 1; i < significant; ++i) out += d.digitAt(i);
    out += exponentText(d.isZero() ? 0 : d.pointPos - 1, true, 4);
    return rightAlign(out, width);
}

std::string strInt(long long value, int width) {
    return rightAlign(std::to_string(value), width);
}

std::string rightAlign(std::string_view text, int width) {
    std::string out;
    if (width > static_cast<int>(text.size()))
        out.assign(static_cast<std::size_t>(width) - text.size(), ' ');
    out += text;
    return out;
}

long long roundHalfEven(long double value) {
    if (!std::isfinite(value)) throw std::out_of_range("Round of a value that is not finite");
    // Working on the magnitude keeps the fraction exact (Sterbenz for >= 1, trivially below 1).
    const long double magnitude = std::fabs(value);
    long double whole = std::floor(magnitude);
    const long double fraction = magnitude - whole;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
    const long double rounded = std::signbit(value) ? -whole : whole;
    // 2^63 is exact in long double; long long holds [-2^63, 2^63).
    if (rounded < -9223372036854775808.0L || rounded >= 9223372036854775808.0L)
        throw std::out_of_range("Round of a value outside the integer range");
    return static_cast<long long>(rounded);
}

std::string timeStamp(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char text[80]; // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

std::string timeStampNow() {
    return timeStamp(std::chrono::system_clock::now());
}

} // namespace spectral::fmt
