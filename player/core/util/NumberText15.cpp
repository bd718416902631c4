#include "player/core/util/NumberText15.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace coreplayer {

namespace {

// The 15 digits without trailing zeros, and the decimal exponent of the first.
struct Digits {
    char digits[16];
    int count;
    int exponent;
};

Digits roundedDigits(double magnitude)
{
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "%.14e", magnitude);
    Digits result{};
    const char* p = scientific;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            result.digits[result.count++] = *p;
    }
    result.exponent = std::atoi(p + 1);
    while (result.count > 1 && result.digits[result.count - 1] == '0')
        --result.count;
    return result;
}

char* writeExponentForm(const Digits& d, char* out)
{
    *out++ = d.digits[0];
    if (d.count > 1) {
        *out++ = '.';
        std::memcpy(out, d.digits + 1, size_t(d.count - 1));
        out += d.count - 1;
    }
    return out + std::sprintf(out, "e%s%d", d.exponent > 0 ? "+" : "", d.exponent);
}

char* writePositionalForm(const Digits& d, char* out)
{
    if (d.exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > d.exponent; --i)
            *out++ = '0';
        std::memcpy(out, d.digits, size_t(d.count));
        return out + d.count;
    }
    for (int i = 0; i <= d.exponent || i < d.count; ++i) {
        if (i == d.exponent + 1)
            *out++ = '.';
        *out++ = i < d.count ? d.digits[i] : '0';
    }
    return out;
}

} // namespace

char* formatNumber15(double x, char* text)
{
    if (std::isnan(x))
        return std::strcpy(text, "NaN");
    if (std::isinf(x))
        return std::strcpy(text, x > 0 ? "Infinity" : "-Infinity");
    if (x == 0)
        return std::strcpy(text, "0");
    char* out = text;
    if (x < 0)
        *out++ = '-';
    const Digits digits = roundedDigits(std::fabs(x));
    const bool exponentForm = digits.exponent >= 15 || digits.exponent <= -6;
    out = exponentForm ? writeExponentForm(digits, out) : writePositionalForm(digits, out);
    *out = 0;
    return text;
}

} // namespace coreplayer
