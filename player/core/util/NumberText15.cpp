#include "player/core/util/NumberText15.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace coreplayer {

namespace {

constexpr int kSignificantDigits = 15;
constexpr double kLog10Of2 = 0.301029995663981;

// x times (or divided by, for a negative power) ten to the power, one
// squared power of ten for each set bit of the exponent.
double scaleByPowerOfTen(double x, int power)
{
    const bool divide = power > 0;
    unsigned bits = unsigned(divide ? power : -power);
    double factor = 10;
    for (; bits; bits >>= 1, factor *= factor) {
        if (bits & 1)
            x = divide ? x / factor : x * factor;
    }
    return x;
}

// The sixteen leading digits of a positive finite magnitude, and the
// decimal exponent of the first.
struct Digits {
    int digit[kSignificantDigits + 1];
    int exponent;
};

Digits leadingDigits(double magnitude)
{
    int binaryExponent = 0;
    std::frexp(magnitude, &binaryExponent);
    Digits result{};
    result.exponent = int(std::round((binaryExponent - 1) * kLog10Of2));
    double m = scaleByPowerOfTen(magnitude, result.exponent);
    if (int(m) == 0) {
        m *= 10;
        --result.exponent;
    } else if (int(m) > 9) {
        m /= 10;
        ++result.exponent;
    }
    for (int& digit : result.digit) {
        digit = int(m);
        m = (m - digit) * 10;
    }
    return result;
}

// Adds one to the last digit, carrying leftwards over nines past the point;
// true when the carry ran out of the text's front.
bool roundUp(char* begin, char* end)
{
    for (char* p = end; p-- > begin;) {
        if (*p == '.')
            continue;
        if (*p != '9') {
            ++*p;
            return false;
        }
        *p = '0';
    }
    return true;
}

// Trailing zeros of a fraction go, then a bare point.
char* stripFraction(char* begin, char* end)
{
    if (!std::memchr(begin, '.', size_t(end - begin)))
        return end;
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    return end;
}

// "0" and the digits with the point after the exponent + 1-th; the leading
// zero takes a carry out of the first digit and goes unless it precedes
// the point.
char* writeFixed(const Digits& d, char* out)
{
    char* begin = out;
    *out++ = '0';
    if (d.exponent < 0) {
        *out++ = '.';
        for (int i = -1; i > d.exponent; --i)
            *out++ = '0';
    }
    for (int i = 0; i < kSignificantDigits; ++i) {
        if (d.exponent >= 0 && i == d.exponent + 1)
            *out++ = '.';
        *out++ = char('0' + d.digit[i]);
    }
    if (d.digit[kSignificantDigits] >= 5)
        roundUp(begin, out);
    out = stripFraction(begin, out);
    if (begin[0] == '0' && begin[1] != '.') {
        std::memmove(begin, begin + 1, size_t(out - begin - 1));
        --out;
    }
    return out;
}

char* writeExponent(const Digits& d, char* out)
{
    char* begin = out;
    int exponent = d.exponent;
    *out++ = char('0' + d.digit[0]);
    *out++ = '.';
    for (int i = 1; i < kSignificantDigits; ++i)
        *out++ = char('0' + d.digit[i]);
    if (d.digit[kSignificantDigits] >= 5 && roundUp(begin, out)) {
        out = begin;
        *out++ = '1';
        ++exponent;
    }
    out = stripFraction(begin, out);
    return out + std::snprintf(out, 8, "e%s%d", exponent > 0 ? "+" : "", exponent);
}

} // namespace

char* formatNumber15(double x, char* text)
{
    if (std::isnan(x))
        return std::strcpy(text, "NaN");
    if (std::isinf(x))
        return std::strcpy(text, x > 0 ? "Infinity" : "-Infinity");
    if (x == std::trunc(x) && x > -2147483648.0 && x <= 2147483647.0) {
        std::snprintf(text, kNumberText15Size, "%d", int32_t(x));
        return text;
    }
    char* out = text;
    if (x < 0)
        *out++ = '-';
    const Digits digits = leadingDigits(std::fabs(x));
    const bool fixed = digits.exponent >= -5 && digits.exponent <= 14;
    out = fixed ? writeFixed(digits, out) : writeExponent(digits, out);
    *out = 0;
    return text;
}

} // namespace coreplayer
