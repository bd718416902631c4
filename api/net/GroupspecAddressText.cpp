/*
 * Reads IPv4 and IPv6 texts by hand-written scanning, with no exceptions and no VM. Both readers
 * share the same low-level scanners: digitRun measures decimal runs, and quadAt strings four of
 * them together. findDottedQuad tries a match at each position in turn, while readIpv6 pulls
 * tokens through nextToken and sorts their digits into a part before "::" and a part after it.
 * Numbers stay doubles until scriptUint wraps them, so a long run of digits cannot overflow an
 * integer.
 */
#include "api/net/GroupspecAddressText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace coreplayer::api {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr int32_t kAddressDigits = 32;
// Six groups before an embedded dotted quad.
constexpr int32_t kDigitsBeforeQuad = 24;

bool isDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// Answers -1 for a unit that is no hexadecimal digit, so callers test for >= 0; 0 is a real digit
// value.
int hexValue(char16_t unit)
{
    if (isDigit(unit))
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}

// The run of decimal digits at at, its value in value; 0 when none.
size_t digitRun(std::u16string_view text, size_t at, double* value)
{
    // An at equal to the text's size is allowed and gives an empty run, which lets callers pass
    // the position after a separator without testing it. A very long run loses precision and ends
    // at infinity instead of wrapping.
    size_t end = at;
    double number = 0;
    while (end < text.size() && isDigit(text[end]))
        number = number * 10 + (text[end++] - u'0');
    *value = number;
    return end - at;
}

// "\d+\.\d+\.\d+\.\d+" at at: its end, or 0. Digit runs are whole runs, as
// each must be followed by a dot or end the quad.
size_t quadAt(std::u16string_view text, size_t at, double parts[4])
{
    size_t position = at;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (position >= text.size() || text[position] != u'.')
                return 0;
            ++position;
        }
        const size_t length = digitRun(text, position, &parts[i]);
        if (!length)
            return 0;
        position += length;
    }
    return position;
}

bool quadMatchAt(std::u16string_view text, size_t at, bool bracketed, bool withPort, DottedQuad& out)
{
    size_t position = at;
    if (bracketed) {
        if (position >= text.size() || text[position] != u'[')
            return false;
        ++position;
    }
    // out.parts is written even when the match fails later on. A success rewrites all four, but a
    // caller must not use them after false.
    const size_t end = quadAt(text, position, out.parts);
    if (!end)
        return false;
    position = end;
    if (bracketed) {
        if (position >= text.size() || text[position] != u']')
            return false;
        ++position;
    }
    out.port = std::numeric_limits<double>::quiet_NaN();
    if (withPort) {
        if (position >= text.size() || text[position] != u':')
            return false;
        if (!digitRun(text, position + 1, &out.port))
            return false;
    }
    return true;
}

// Two digits of a byte; false for a value above 255, the RangeError of the
// byte's text.
bool appendByte(char* out, int32_t& count, double value)
{
    const uint32_t byte = scriptUint(value);
    if (byte > 255)
        return false;
    // The count grows even when the buffer is full and nothing is stored, so that readIpv6 can see
    // from the total that the address was too long. A value of 200 is stored as "c8".
    if (count + 2 <= kAddressDigits) {
        out[count] = kHexDigits[byte >> 4];
        out[count + 1] = kHexDigits[byte & 15];
    }
    count += 2;
    return true;
}

enum class Token { kDoubleColon, kColon, kOpen, kClose, kQuad, kHex };

// The next token at or after at, skipping what no alternative matches;
// false at the end.
bool nextToken(std::u16string_view text, size_t& at, Token& kind, size_t& start, size_t& end)
{
    double parts[4];
    for (; at < text.size(); ++at) {
        const char16_t unit = text[at];
        start = at;
        // "::" must be tried before ":", or it would be read as two single colons.
        if (unit == u':' && at + 1 < text.size() && text[at + 1] == u':') {
            kind = Token::kDoubleColon;
            end = at + 2;
        } else if (unit == u':' || unit == u'[' || unit == u']') {
            kind = unit == u':' ? Token::kColon : unit == u'[' ? Token::kOpen : Token::kClose;
            end = at + 1;
        } else if (const size_t quadEnd = quadAt(text, at, parts)) {
            kind = Token::kQuad;
            end = quadEnd;
        } else if (hexValue(unit) >= 0) {
            kind = Token::kHex;
            end = at;
            while (end < text.size() && hexValue(text[end]) >= 0)
                ++end;
        } else {
            continue;
        }
        // Leaves at behind the token, so the next call goes on from there.
        at = end;
        return true;
    }
    return false;
}

// A token's text as a number, as the script reads a string: of the
// characters a token holds, only digits with an optional exponent
// ("1e3") make one.
double numberOfToken(std::u16string_view token)
{
    // "1935" gives 1935 and "1e3" gives 1000, while "ff", "1f" and a whole quad give NaN.
    double mantissa = 0, exponent = 0;
    const size_t digits = digitRun(token, 0, &mantissa);
    if (digits == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (digits == token.size())
        return mantissa;
    const bool hasExponent = token[digits] == u'e' || token[digits] == u'E';
    // The last test is needed for "1e": its exponent run is 0 long and so are the remaining
    // characters, so the length comparison alone would accept it.
    if (!hasExponent || digitRun(token, digits + 1, &exponent) != token.size() - digits - 1 ||
        digits + 1 == token.size())
        return std::numeric_limits<double>::quiet_NaN();
    // The token is a view into a longer text without a terminator, so strtod needs a copy. Tokens
    // that leave no room for the terminator are computed with pow instead.
    char text[64];
    if (token.size() >= sizeof text)
        return mantissa * std::pow(10.0, exponent);
    for (size_t i = 0; i < token.size(); ++i)
        text[i] = char(token[i]);
    text[token.size()] = 0;
    return std::strtod(text, nullptr);
}

} // namespace

int32_t scriptInt(double value)
{
    return int32_t(scriptUint(value));
}

uint32_t scriptUint(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Truncates toward zero, then wraps modulo 2 to the 32nd: -1 becomes 4294967295, and NaN and
    // the infinities were already answered with 0.
    const double whole = std::trunc(value);
    const double wrapped = std::fmod(whole, 4294967296.0);
    return uint32_t(int64_t(wrapped < 0 ? wrapped + 4294967296.0 : wrapped));
}

DottedQuad findDottedQuad(std::u16string_view text, bool bracketed, bool withPort)
{
    DottedQuad quad;
    for (size_t at = 0; at < text.size(); ++at) {
        if (quadMatchAt(text, at, bracketed, withPort, quad)) {
            quad.found = true;
            return quad;
        }
    }
    // A fresh object, as quad may hold numbers from a failed attempt.
    return DottedQuad{};
}

Ipv6Reading readIpv6(std::u16string_view text, bool portArgumentTruthy)
{
    Ipv6Reading reading;
    // head takes the digits before "::" and tail those after it. For "fe80::1" they hold "fe80"
    // and "0001", and the 24 digits between are filled with zeros.
    char head[kAddressDigits] = {}, tail[kAddressDigits] = {};
    int32_t headCount = 0, tailCount = 0;
    bool sawColon = false, sawDoubleColon = false, expectPort = false, portTruthy = portArgumentTruthy;
    bool anyToken = false;
    const auto fail = [&](Ipv6Reading::Error error) {
        reading.error = error;
        return reading;
    };
    Token kind;
    size_t at = 0, start = 0, end = 0;
    while (nextToken(text, at, kind, start, end)) {
        anyToken = true;
        const std::u16string_view token = text.substr(start, end - start);
        if (kind == Token::kClose) {
            expectPort = true;
        } else if (kind == Token::kDoubleColon) {
            if (sawDoubleColon)
                return fail(Ipv6Reading::kRangeError);
            sawDoubleColon = sawColon = true;
        } else if (kind == Token::kColon) {
            sawColon = true;
        } else if (kind == Token::kOpen) {
        } else if (expectPort) {
            // A port conflicts with a port argument and also with an earlier port token, since
            // reading one sets portTruthy. In "[::1]:80" the "]" sets expectPort, so "80" comes
            // here and not to the groups.
            if (portTruthy)
                return fail(Ipv6Reading::kArgumentError);
            reading.hasPortToken = true;
            reading.portToken = numberOfToken(token);
            portTruthy = true;
        } else if (kind == Token::kQuad) {
            double parts[4];
            quadAt(token, 0, parts);
            // A quad needs either a "::" before it or exactly six full groups. Its bytes go to
            // tail in both cases: with six groups, 24 and 8 digits fill the address and leave no
            // gap.
            if (!sawColon || (!sawDoubleColon && headCount != kDigitsBeforeQuad))
                return fail(Ipv6Reading::kArgumentError);
            for (double part : parts) {
                if (!appendByte(tail, tailCount, part))
                    return fail(Ipv6Reading::kRangeError);
            }
            expectPort = true;
        } else {
            double value = 0;
            for (char16_t unit : token)
                value = value * 16 + hexValue(unit);
            if (value > 0xffff)
                return fail(Ipv6Reading::kRangeError);
            char* group = sawDoubleColon ? tail : head;
            int32_t& count = sawDoubleColon ? tailCount : headCount;
            appendByte(group, count, std::trunc(value / 256));
            appendByte(group, count, double(int32_t(value) & 0xff));
            expectPort = false;
        }
    }
    if (!anyToken || !sawColon)
        return fail(Ipv6Reading::kArgumentError);
    const int32_t digits = headCount + tailCount;
    // Must come before the copies: the counts may exceed the buffers, and the fill length below
    // would be negative.
    if (digits > kAddressDigits)
        return fail(Ipv6Reading::kRangeError);
    memcpy(reading.digits, head, size_t(headCount));
    memset(reading.digits + headCount, '0', size_t(kAddressDigits - digits));
    memcpy(reading.digits + kAddressDigits - tailCount, tail, size_t(tailCount));
    return reading;
}

} // namespace coreplayer::api
