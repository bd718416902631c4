/*
 * Converts a property list element by its element name: strings go through hand-written scanners
 * that skip blanks and take one sign, numbers through the C library. Kinds without a conversion
 * give false, 0 or an empty list, so no call reports an error.
 */
#include "host/bundle/InfoValue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace host {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipBlanks(const std::string& text, size_t at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// Skips blanks, one sign and zeros, then judges the next character: "-007" stops at 7 and is true,
// "0.5" stops at the dot and is false.
bool stringBool(const std::string& text)
{
    size_t at = skipBlanks(text, 0);
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    while (at < text.size() && text[at] == '0')
        ++at;
    if (at >= text.size())
        return false;
    const char c = text[at];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int32_t stringInt(const std::string& text)
{
    size_t at = skipBlanks(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    int64_t value = 0;
    // One above the largest int32, so that a negative number can still reach -2147483648. Stopping
    // there at each digit also keeps value * 10 far inside 64 bits, however long the text.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; at < text.size() && isDigit(text[at]); ++at)
        value = std::min(value * 10 + (text[at] - '0'), kLimit);
    value = negative ? -value : value;
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double realValue(const std::string& text)
{
    const double value = std::strtod(text.c_str(), nullptr);
    // Text such as "inf", "nan" or "1e999" counts as 0.
    return std::isfinite(value) ? value : 0;
}

// A whole number keeps its low 32 bits, as a 64-bit number narrowed does.
int32_t integerLowBits(const std::string& text)
{
    // 4294967297 gives 1. strtoull accepts a minus sign and wraps, so "-1" ends as -1.
    return int32_t(uint32_t(std::strtoull(text.c_str(), nullptr, 10) & 0xFFFFFFFFu));
}

// A real beyond 32 bits has no whole value there: 0.
int32_t truncatedInt(double value)
{
    // Converting a double outside int32's range is undefined, so the range is checked first; the
    // negated comparison would turn away a NaN as well.
    if (!(std::fabs(value) < 2147483648.0))
        return 0;
    return int32_t(value);
}

} // namespace

bool InfoValue::boolValue() const
{
    const std::string& kind = m_node->name;
    if (kind == "string")
        return stringBool(m_node->text);
    if (kind == "true")
        return true;
    if (kind == "integer" || kind == "real")
        return realValue(m_node->text) != 0;
    return false;
}

int32_t InfoValue::intValue() const
{
    const std::string& kind = m_node->name;
    if (kind == "string")
        return stringInt(m_node->text);
    if (kind == "true")
        return 1;
    if (kind == "integer")
        return integerLowBits(m_node->text);
    if (kind == "real")
        return truncatedInt(realValue(m_node->text));
    return 0;
}

std::vector<std::string> InfoValue::strings() const
{
    std::vector<std::string> values;
    if (!isArray())
        return values;
    // Elements of other kinds are skipped, so a position in the result may differ from that in the
    // array.
    for (const auto& item : m_node->children) {
        if (item->name == "string")
            values.push_back(item->text);
    }
    return values;
}

} // namespace host
