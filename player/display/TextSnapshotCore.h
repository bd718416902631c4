#pragma once

// A snapshot of the static texts that are direct children of one container:
// the text they spell one after another, and selection, hit and run queries
// over global character indexes. The snapshot keeps no pointer to the texts:
// it keeps the path from a root to the container and one record per text,
// and finds the objects again at every call, so texts that went away are
// simply not found.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/display/SObject.h"

namespace TVgc {
class GC;
}

namespace coreplayer {

class TextSnapshotCore {
public:
    // The deepest container a snapshot reaches below its root.
    static constexpr int32_t kMaxPathLength = 32;

    struct Record {
        int32_t count = 0;
        int32_t depth = 0;
        // The text's tab index, -1 without one; records are in its order.
        int32_t sortKey = -1;
        std::string name;
    };

    // Null for a container that is no sprite or movie root, or one deeper
    // than the path holds. byName: the path and the texts are found by
    // instance name, else by depth.
    static std::unique_ptr<TextSnapshotCore> create(SObject* container, bool byName, SObject* root);
    // The texts drop the selections the snapshot set, unless their player
    // is going.
    ~TextSnapshotCore();
    TextSnapshotCore(const TextSnapshotCore&) = delete;
    TextSnapshotCore& operator=(const TextSnapshotCore&) = delete;

    int32_t charCount() const { return m_charCount; }
    const std::u16string& text() const { return m_text; }
    const std::vector<Record>& records() const { return m_records; }
    // The root stays while the snapshot's script object does.
    void trace(TVgc::GC* gc) const;

    // Ranges are inclusive at both ends, pulled into the text.
    void setSelected(int32_t first, int32_t last, bool select);
    bool getSelected(int32_t first, int32_t last) const;
    std::u16string getText(int32_t first, int32_t last, bool lineEndings) const;
    std::u16string getSelectedText(bool lineEndings) const;
    // The index of the character at the point (pixels), else of the nearest
    // one within maxDistance; -1 for none.
    int32_t hitTestTextNearPos(double x, double y, double maxDistance) const;
    // The first position from start on where find matches, units compared
    // exactly or through the lower-case mapping; -1 for none.
    int32_t findText(int32_t start, const std::u16string& find, bool caseSensitive) const;
    void setSelectColor(uint32_t argb);
    // False when a text could not give its runs.
    bool getTextRunInfo(int32_t first, int32_t last, std::vector<SObject::GlyphRunInfo>& out) const;

    // The container the path leads to; null when it is gone.
    SObject* findContainer() const;
    // Record i's text object under the container; null when it is gone.
    SObject* findTextObject(const SObject* container, size_t i) const;

private:
    TextSnapshotCore(bool byName, SObject* root) : m_byName(byName), m_root(root) {}
    bool build(SObject* container);
    void clearSelections();
    // visit(text object or null, record, local first, local last) for every
    // record the range covers, in record order.
    template <typename Visit>
    void walkRange(int32_t first, int32_t last, Visit visit) const;

    bool m_byName;
    SObject* m_root;
    std::vector<std::string> m_pathNames;
    std::vector<int32_t> m_pathDepths;
    std::vector<Record> m_records;
    std::u16string m_text;
    int32_t m_charCount = 0;
};

} // namespace coreplayer
