/*
 * Holds, compares and resizes one paragraph's format, and turns its tab stops into comma-separated
 * text and back. The left and right insets are two arrays indexed by line and resized here as a
 * pair, so one count serves both. Reading a line past the entries gives 0, while a writer has to
 * grow the arrays first.
 */
#include "player/text/field/EParaFormat.h"

#include <algorithm>

namespace coreplayer {

void EParaFormat::reset()
{
    tabStops.clear();
    align = kLeft;
    resizeInsets(1);
    leftMargin = rightMargin = indent = leading = blockIndent = 0;
    bullet = false;
}

bool EParaFormat::equals(const EParaFormat& other) const
{
    return leftInsets == other.leftInsets && rightInsets == other.rightInsets && leftMargin == other.leftMargin
        && rightMargin == other.rightMargin && align == other.align && indent == other.indent
        && blockIndent == other.blockIndent && bullet == other.bullet && leading == other.leading
        && tabStops == other.tabStops;
}

bool EParaFormat::isDefault() const
{
    // Insets pass at whatever length the arrays have, as long as each entry is 0.
    const auto zero = [](uint16_t v) { return v == 0; };
    return std::all_of(leftInsets.begin(), leftInsets.end(), zero) && std::all_of(rightInsets.begin(), rightInsets.end(), zero)
        && leftMargin == 0 && rightMargin == 0 && indent == 0 && leading == 0 && blockIndent == 0 && tabStops.empty();
}

void EParaFormat::resizeInsets(uint32_t n)
{
    leftInsets.assign(n, 0);
    rightInsets.assign(n, 0);
}

void EParaFormat::growInsets(uint32_t index)
{
    // With 1 entry and index 30 this is max(11, 40), so 40 entries; the spare ones serve the lines
    // that follow.
    const size_t wanted = std::max<size_t>(leftInsets.size() + 10, size_t(index) + 10);
    if (leftInsets.size() >= wanted)
        return;
    leftInsets.resize(wanted, 0);
    rightInsets.resize(wanted, 0);
}

uint16_t EParaFormat::leftInset(int32_t line) const
{
    return line >= 0 && size_t(line) < leftInsets.size() ? leftInsets[size_t(line)] : 0;
}

uint16_t EParaFormat::rightInset(int32_t line) const
{
    return line >= 0 && size_t(line) < rightInsets.size() ? rightInsets[size_t(line)] : 0;
}

void EParaFormat::setTabStops(const int32_t* values, int32_t n)
{
    tabStops.assign(values, values + std::max(n, 0));
}

void EParaFormat::parseTabStops(const std::string& text)
{
    tabStops.clear();
    if (text.empty())
        return;
    // The first part has no comma before it, so its entry is made here: "10,,x5" gives 10, 0 and
    // 5.
    tabStops.push_back(0);
    for (const char c : text) {
        if (c == ',')
            tabStops.push_back(0);
        else if (c >= '0' && c <= '9')
            // Wraps like the unsigned arithmetic it is, never overflowing.
            tabStops.back() = int32_t(uint32_t(tabStops.back()) * 10u + uint32_t(c - '0'));
    }
}

std::string EParaFormat::writeTabStops() const
{
    std::string out;
    for (size_t i = 0; i < tabStops.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(tabStops[i]);
    }
    return out;
}

} // namespace coreplayer
