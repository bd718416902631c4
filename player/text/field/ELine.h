#pragma once

// One line of a text field: its cells, the metrics measured for it and its
// measured runs, both dropped whenever the cells change. A line that does
// not end with CR or LF goes on in the next line.

#include <cstdint>
#include <memory>

#include "player/text/device/EChar.h"
#include "player/text/field/LineRuns.h"

namespace coreplayer {

class RichEditField;

class ELine {
public:
    explicit ELine(RichEditField* owner) : m_owner(owner) {}
    ~ELine();
    ELine(const ELine&) = delete;
    ELine& operator=(const ELine&) = delete;

    // Inserts n cells at offset (clamped to the line). In overwrite mode the
    // cells replace as many following code points as they hold, a surrogate
    // pair counting as one, stopping at a CR or LF. False, the line as it
    // was, when memory runs out.
    bool insertChars(int32_t offset, const EChar* cells, int32_t n, bool overwrite);
    // Removes up to n cells from offset; nothing for a negative offset, n
    // below 1 or an offset at or past the end.
    void removeChars(int32_t offset, int32_t n);
    void invalidate();
    // Gives the cells back and takes them out of the field's length.
    void release();

    const EChar* chars() const { return m_chars; }
    EChar* chars() { return m_chars; }
    int32_t charCount() const { return m_charCount; }
    int32_t charCapacity() const { return m_charCapacity; }
    bool endsParagraph() const { return m_charCount > 0 && isParagraphEnd(m_chars[m_charCount - 1].code); }

    bool metricsValid = false;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t leading = 0;
    int32_t height = 0;
    std::unique_ptr<LineRuns> runCache;

private:
    bool reserve(int64_t count);
    void shrinkAfterRemoval(int32_t oldCount);
    int32_t cellsOfCodePoints(int32_t offset, int32_t codePoints) const;

    RichEditField* m_owner;
    EChar* m_chars = nullptr;
    int32_t m_charCount = 0;
    int32_t m_charCapacity = 0;
};

// The byte size of count elements; past the 32-bit byte range the process
// ends through the collector's too-large failure.
size_t checkedArrayBytes(int64_t count, size_t elementSize);

} // namespace coreplayer
