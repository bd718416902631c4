#pragma once

// The paragraph format of text-field text: alignment, margins, indents,
// leading, bullet, tab stops (pixels from the left margin) and the insets
// floating images make beside each line (twips, by the field's line index).

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

class EParaFormat {
public:
    enum Align : int32_t { kLeft = 0, kRight = 1, kCenter = 2, kJustify = 3 };

    EParaFormat() { reset(); }

    void reset();
    bool equals(const EParaFormat& other) const;
    // Neither alignment nor bullet counts.
    bool isDefault() const;
    // n zeroed entries.
    void resizeInsets(uint32_t n);
    // Keeps the entries; room for at least the larger of count + 10 and
    // index + 10.
    void growInsets(uint32_t index);
    uint32_t insetCount() const { return uint32_t(leftInsets.size()); }
    // The inset of a line, 0 past the entries.
    uint16_t leftInset(int32_t line) const;
    uint16_t rightInset(int32_t line) const;

    void setTabStops(const int32_t* values, int32_t n);
    // One entry more than there are commas, each the decimal digits of its
    // part (other characters skipped); an empty text gives none.
    void parseTabStops(const std::string& text);
    std::string writeTabStops() const;

    std::vector<int32_t> tabStops;
    int32_t align = kLeft;
    std::vector<uint16_t> leftInsets;
    std::vector<uint16_t> rightInsets;
    int32_t leftMargin = 0;
    int32_t rightMargin = 0;
    int32_t indent = 0;
    int32_t leading = 0;
    int32_t blockIndent = 0;
    bool bullet = false;
};

} // namespace coreplayer
