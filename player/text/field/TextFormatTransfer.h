#pragma once

// Moves formats between a script format record (points, a mask of what is
// set) and a text field's character and paragraph formats (twips): reading
// a range keeps only what all its characters agree on, applying changes
// only what the record sets.

#include <cstdint>

namespace coreplayer {

class ECharFormat;
class EParaFormat;
class RichEditField;
class TextFormatRecord;

class TextFormatTransfer {
public:
    // Sizes above 126.8 points become 127 unless large sizes are allowed;
    // 0.8 points and less become 1. Sizes are computed in 64 bits and kept
    // within the int range, so no size wraps around.
    static void applyToCharFormat(const TextFormatRecord& record, ECharFormat& format, int32_t swfVersion,
                                  bool largeSizes);
    static void applyToParaFormat(const TextFormatRecord& record, EParaFormat& format);
    // The characters first..end-1, clamped to the text.
    static void readRange(TextFormatRecord& record, RichEditField& field, int64_t first, int64_t end);
    // The characters first..end-1, clamped to the text, laid out again from
    // the line before.
    static void applyToRange(const TextFormatRecord& record, RichEditField& field, int64_t first, int64_t end);
    // The formats the field gives text inserted next.
    static void readDefaults(TextFormatRecord& record, RichEditField& field);
    static void applyToDefaults(const TextFormatRecord& record, RichEditField& field);
    // Whether the running code lifts the size limit: bit 8 of its
    // compatibility flags, or without script, content from version 12.
    static bool largeSizesAllowed(RichEditField& field);

private:
    static void readFormats(TextFormatRecord& record, RichEditField& field, const ECharFormat& character,
                            const EParaFormat& paragraph);
    // Clears the bit of every property on which the formats differ from the record.
    static void dropDisagreements(TextFormatRecord& record, RichEditField& field, const ECharFormat& character,
                                  const EParaFormat& paragraph);
};

} // namespace coreplayer
