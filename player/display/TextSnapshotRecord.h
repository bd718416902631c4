#pragma once

// The static text of a container as a text snapshot reads it: the static
// text children in display order with their glyph counts, and the text
// they spell one after another. A snapshot index counts through them.

#include <cstdint>
#include <string>
#include <vector>

namespace TVgc {
class GC;
}

namespace coreplayer {

class SObject;

class TextSnapshotRecord {
public:
    struct Entry {
        SObject* node;
        // The snapshot index of its first glyph.
        int32_t first;
        int32_t count;
    };

    explicit TextSnapshotRecord(SObject* container);
    // The nodes drop the selections the snapshot set, unless their player
    // is going.
    ~TextSnapshotRecord();
    TextSnapshotRecord(const TextSnapshotRecord&) = delete;
    TextSnapshotRecord& operator=(const TextSnapshotRecord&) = delete;

    int32_t charCount() const { return m_charCount; }
    const std::u16string& text() const { return m_text; }
    const std::vector<Entry>& entries() const { return m_entries; }
    // The nodes stay while the snapshot's script object does.
    void trace(TVgc::GC* gc) const;

    // The first position from begin on where find matches, units compared
    // exactly or through the lower-case mapping; -1 for none.
    int32_t findText(int32_t begin, const std::u16string& find, bool caseSensitive) const;

private:
    std::vector<Entry> m_entries;
    std::u16string m_text;
    int32_t m_charCount = 0;
};

} // namespace coreplayer
