#pragma once

// A text format's given properties put into a field's formats: a character
// format, a paragraph format, or every character of a range, whose formats
// are interned again and whose text is laid out anew. Properties not given
// leave the formats as they were.

#include <cstdint>

namespace coreplayer {

class ECharFormat;
class EParaFormat;
class RichEditField;
class TextFormatRecord;

class TextFormatApplier {
public:
    // Sizes up to this many twips, unless the content lifts the bound.
    static constexpr int32_t kMaxFontTwips = 2540;
    static constexpr int32_t kMinFontTwips = 20;

    static void toCharFormat(const TextFormatRecord& record, ECharFormat& format, int32_t swfVersion);
    static void toParaFormat(const TextFormatRecord& record, EParaFormat& format);
    // first..end-1, clamped to the text.
    static void toRange(const TextFormatRecord& record, RichEditField& field, int64_t first, int64_t end);
    // The size in twips the format stores, negated, for a size in points.
    static int32_t fontTwips(int64_t points, bool largeSizesAllowed);
    static bool largeSizesAllowed(const TextFormatRecord& record);
};

} // namespace coreplayer
