/*
 * Builds a fixed record of a container's static texts once, then answers calls that count
 * characters across them. build stores the path to the container, one record per text and the
 * joined text; the counts and the text do not change afterwards. Calls that need the live objects
 * find the container through findContainer and each text through findTextObject. Range calls go
 * through walkRange, which turns global indexes into indexes local to one text. Selection is not
 * stored here but set on and asked of the text objects.
 */
#include "player/display/TextSnapshotCore.h"

#include <algorithm>
#include <cmath>

#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "vm/core/UnicodeCase.h"
#include "vm/gc/GC.h"

namespace coreplayer {

namespace {

constexpr double kTwipsPerPixel = 20.0;
constexpr int64_t kFarthest = 32767;
const char16_t kLineSeparator[] = u"\n";

// A node without a character is no container, whatever its kind, so a caller may use character()
// once this holds.
bool isContainer(const SObject* node)
{
    const int32_t kind = node->kind();
    return node->character()
        && (kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot || kind == SCharacter::kStagePlaceholder);
}

std::string nameOf(const SObject* node)
{
    std::string name;
    node->instanceName(name);
    return name;
}

int32_t glyphCountOf(const SObject& node)
{
    int32_t count = 0;
    node.forEachStaticGlyph(nullptr, [&count](const SObject::StaticGlyph&) {
        ++count;
        return true;
    });
    return count;
}

} // namespace

std::unique_ptr<TextSnapshotCore> TextSnapshotCore::create(SObject* container, bool byName, SObject* root)
{
    // When build fails, the core is destroyed here with no records yet, so its destructor touches
    // no text.
    std::unique_ptr<TextSnapshotCore> core(new TextSnapshotCore(byName, root));
    if (!container || !core->build(container))
        return nullptr;
    return core;
}

TextSnapshotCore::~TextSnapshotCore()
{
    // clearSelections walks down from m_root, so the player and the root are tested before it
    // runs.
    CorePlayer* player = m_root ? m_root->player() : nullptr;
    // A root the sweep takes takes its texts with it.
    if (player && !player->stopping() && !m_root->collectedNow())
        clearSelections();
}

bool TextSnapshotCore::build(SObject* container)
{
    // isContainer comes first because reading movie needs a character that is not null.
    if (!isContainer(container) || !container->character()->movie)
        return false;
    std::vector<const SObject*> path{container};
    // The climb stores neither m_root nor an ancestor without a parent. The container itself
    // counts towards the limit, so a path that would need a 33rd node fails.
    for (const SObject* node = container->parent(); node && node != m_root && node->parent(); node = node->parent()) {
        if (int32_t(path.size()) == kMaxPathLength)
            return false;
        path.push_back(node);
    }
    // The climb collected the container first; reversing it gives the order in which findContainer
    // descends. With a container b inside a inside the root, the climb yields b, a and the stored
    // path is a, b.
    for (auto at = path.rbegin(); at != path.rend(); ++at) {
        if (m_byName)
            m_pathNames.push_back(nameOf(*at));
        else
            m_pathDepths.push_back((*at)->depth());
    }
    for (SObject* child = container->firstChild(); child; child = child->nextSibling()) {
        if (child->kind() != SCharacter::kStaticText)
            continue;
        Record record;
        const int32_t glyphs = glyphCountOf(*child);
        std::u16string text;
        // The range is inclusive, so a text without glyphs would ask for 0 to -1. It is skipped,
        // but still gets a record with count 0.
        if (glyphs > 0)
            child->getStaticText(0, glyphs - 1, nullptr, text, nullptr);
        // Counts UTF-16 units rather than glyphs, so that the counts add up to m_text.size() and
        // getText can cut m_text by clamped indexes.
        record.count = int32_t(text.size());
        record.depth = child->depth();
        record.sortKey = child->aux().tabIndex;
        if (m_byName)
            record.name = nameOf(child);
        m_text += text;
        m_charCount += record.count;
        m_records.push_back(std::move(record));
    }
    // Stable, so texts with equal keys keep their sibling order. Those without a tab index have -1
    // and come before those with 0 or more.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const Record& a, const Record& b) { return a.sortKey < b.sortKey; });
    // Has to follow the loop above, since the texts are found through the records.
    clearSelections();
    return true;
}

void TextSnapshotCore::trace(TVgc::GC* gc) const
{
    gc->markReference(m_root);
}

// Descends one path step at a time and takes the first sibling that matches, without trying a
// later one if the path breaks off further down. A null root gives null.
SObject* TextSnapshotCore::findContainer() const
{
    SObject* node = m_root;
    const size_t length = m_byName ? m_pathNames.size() : m_pathDepths.size();
    for (size_t i = 0; node && i < length; ++i) {
        SObject* child = node->firstChild();
        while (child && (m_byName ? nameOf(child) != m_pathNames[i] : child->depth() != m_pathDepths[i]))
            child = child->nextSibling();
        node = child;
    }
    // Another object may have taken the name or depth since the snapshot was made, so the kind is
    // tested again.
    return node && isContainer(node) ? node : nullptr;
}

SObject* TextSnapshotCore::findTextObject(const SObject* container, size_t i) const
{
    // The index is not checked: i must be below the number of records.
    const Record& record = m_records[i];
    for (SObject* child = container ? container->firstChild() : nullptr; child; child = child->nextSibling()) {
        if (m_byName ? nameOf(child) == record.name
                     : child->depth() == record.depth && child->kind() == SCharacter::kStaticText)
            return child;
    }
    return nullptr;
}

void TextSnapshotCore::clearSelections()
{
    const SObject* container = findContainer();
    for (size_t i = 0; container && i < m_records.size(); ++i) {
        if (SObject* text = findTextObject(container, i))
            text->releaseTextSelection();
    }
}

// Shifts the range into each record's own indexes as it goes. With counts 5, 3 and 4, the range 3
// to 9 visits 3 to 4 of the first record, 0 to 2 of the second and 0 to 1 of the third. The
// visitor must expect a null text, as a record is visited even when its object is gone.
template <typename Visit>
void TextSnapshotCore::walkRange(int32_t first, int32_t last, Visit visit) const
{
    const SObject* container = findContainer();
    if (!container || m_charCount <= 0)
        return;
    // A last before first is raised to first, so at least one character is covered. With 12
    // characters, 20 to 30 becomes 11 to 11, and -4 to -9 becomes 0 to 0.
    int32_t from = std::min(std::max(first, 0), m_charCount - 1);
    int32_t to = std::min(std::max({last, first, 0}), m_charCount - 1);
    for (size_t i = 0; i < m_records.size(); ++i) {
        const int32_t count = m_records[i].count;
        // from never goes below 0, so a record with count 0 is passed over without a visit.
        if (from < count) {
            const int32_t end = std::min(to, count - 1);
            visit(findTextObject(container, i), m_records[i], from, end);
            if (end == to)
                return;
            // Equals count here, so the subtraction below makes the next record start at its 0.
            from = end + 1;
        }
        from -= count;
        to -= count;
    }
}

void TextSnapshotCore::setSelected(int32_t first, int32_t last, bool select)
{
    walkRange(first, last, [select](SObject* text, const Record& record, int32_t from, int32_t to) {
        if (text)
            text->setSelected(record.count, from, to, select);
    });
}

bool TextSnapshotCore::getSelected(int32_t first, int32_t last) const
{
    bool selected = false;
    walkRange(first, last, [&selected](SObject* text, const Record&, int32_t from, int32_t to) {
        // One covered text that reports a selection is enough; the texts after it are visited but
        // not asked.
        selected = selected || (text && text->getSelected(from, to));
    });
    return selected;
}

std::u16string TextSnapshotCore::getText(int32_t first, int32_t last, bool lineEndings) const
{
    std::u16string out;
    if (!findContainer() || m_charCount <= 0)
        return out;
    // Cut from the stored text, so a text removed since still contributes as long as the container
    // is found. The form with line endings reads the live objects and leaves such a text out. The
    // clamping matches walkRange, so both cover the same range.
    if (!lineEndings) {
        const int32_t from = std::min(std::max(first, 0), m_charCount - 1);
        const int32_t to = std::min(std::max({last, first, 0}), m_charCount - 1);
        return m_text.substr(size_t(from), size_t(to - from + 1));
    }
    const SObject* previous = nullptr;
    walkRange(first, last, [&](SObject* text, const Record&, int32_t from, int32_t to) {
        std::u16string part;
        if (!text || !text->getStaticText(from, to, kLineSeparator, part, nullptr))
            return;
        // The separator goes before a part, never after the last one. A text that gave nothing
        // does not become previous and so adds no separator.
        if (previous && previous != text)
            out += kLineSeparator;
        out += part;
        previous = text;
    });
    return out;
}

std::u16string TextSnapshotCore::getSelectedText(bool lineEndings) const
{
    std::u16string out;
    const SObject* container = findContainer();
    const SObject* previous = nullptr;
    int32_t base = 0;
    // base advances by the record's count even when its text is gone, so the offsets of later
    // records do not shift.
    for (size_t r = 0; container && r < m_records.size(); base += m_records[r].count, ++r) {
        const SObject* text = findTextObject(container, r);
        for (int32_t j = 0; text && j < m_records[r].count; ++j) {
            // Asked one character at a time, so selected stretches are joined without a mark for
            // the gap: 0 and 2 selected in "abc" give "ac".
            if (!text->getSelected(j, j))
                continue;
            if (!lineEndings) {
                out += m_text[size_t(base + j)];
                continue;
            }
            if (previous && previous != text)
                out += kLineSeparator;
            std::u16string one;
            text->getStaticText(j, j, kLineSeparator, one, nullptr);
            out += one;
            previous = text;
        }
    }
    return out;
}

int32_t TextSnapshotCore::hitTestTextNearPos(double x, double y, double maxDistance) const
{
    const auto twips = [](double pixels) { return int32_t(std::trunc(pixels * kTwipsPerPixel)); };
    const int64_t reach = std::fabs(maxDistance) >= double(kFarthest) ? kFarthest : twips(maxDistance);
    // Distances are compared as squares, in 64 bits because 3000 pixels are 60000 twips, whose
    // square exceeds 32 bits. 10 pixels give 200 twips and a limit of 40000.
    const int64_t limit = reach * reach;
    int64_t best = INT32_MAX;
    int32_t nearest = -1;
    const SObject* container = findContainer();
    int32_t base = 0;
    for (size_t r = 0; container && r < m_records.size(); base += m_records[r].count, ++r) {
        const SObject* text = findTextObject(container, r);
        // best and nearest carry over from text to text, so the nearest character is sought across
        // all records. A limit of 0 passes no best, leaving only direct hits; a distance of 0.04
        // pixels truncates to 0 twips and counts as that. Passing base makes the indexes global.
        const int32_t hit = text ? text->hitTestGlyphs(twips(x), twips(y), base, limit ? &best : nullptr, &nearest) : -1;
        if (hit >= 0)
            return hit;
    }
    return limit && nearest >= 0 && best <= limit ? nearest : -1;
}

int32_t TextSnapshotCore::findText(int32_t start, const std::u16string& find, bool caseSensitive) const
{
    if (m_text.empty() || find.empty() || start < 0 || size_t(start) >= m_text.size())
        return -1;
    const auto same = [caseSensitive](char16_t a, char16_t b) {
        return caseSensitive ? a == b : razuvez::UnicodeCase::toLower(a) == razuvez::UnicodeCase::toLower(b);
    };
    // The joined text has no separators, so a match may run across two texts: "ab" followed by
    // "cd" has "bc" at 1. The bound is written as a sum because a subtraction would wrap when find
    // is longer than the text.
    for (size_t at = size_t(start); at + find.size() <= m_text.size(); ++at) {
        size_t i = 0;
        while (i < find.size() && same(m_text[at + i], find[i]))
            ++i;
        if (i == find.size())
            return int32_t(at);
    }
    return -1;
}

void TextSnapshotCore::setSelectColor(uint32_t argb)
{
    const SObject* container = findContainer();
    for (size_t r = 0; container && r < m_records.size(); ++r) {
        // Reaches every text still found, whether or not it has a selection.
        if (SObject* text = findTextObject(container, r))
            text->setSelectColor(m_records[r].count, argb);
    }
}

bool TextSnapshotCore::getTextRunInfo(int32_t first, int32_t last, std::vector<SObject::GlyphRunInfo>& out) const
{
    bool ok = true;
    walkRange(first, last, [&](SObject* text, const Record&, int32_t from, int32_t to) {
        // A text that is gone does not make the result false, and one that fails does not stop the
        // walk. If no text is visited the result is true.
        if (text && !text->getTextRunInfo(from, to, out))
            ok = false;
    });
    return ok;
}

} // namespace coreplayer
