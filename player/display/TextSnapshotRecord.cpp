/*
 * Collects a container's static texts once, in the constructor, and keeps direct pointers to their
 * nodes beside the joined text. Because the nodes are not looked up again, trace has to mark each
 * of them, and the destructor reads them to release selections. findText works on the stored text
 * alone.
 */
#include "player/display/TextSnapshotRecord.h"

#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "vm/core/UnicodeCase.h"
#include "vm/gc/GC.h"

namespace coreplayer {

namespace {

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

TextSnapshotRecord::TextSnapshotRecord(SObject* container)
{
    uint64_t childCount = 0;
    // A null container or child list leaves an empty record, on which findText returns -1.
    SObject* const* children = container ? container->getChildList(childCount) : nullptr;
    for (uint64_t i = 0; children && i < childCount; ++i) {
        SObject* child = children[i];
        if (!child || child->kind() != SCharacter::kStaticText)
            continue;
        const int32_t count = glyphCountOf(*child);
        std::u16string text;
        if (count > 0)
            child->getStaticText(0, count - 1, nullptr, text, nullptr);
        // first is the sum of the glyph counts before this entry: counts 3, 0 and 4 give firsts 0,
        // 3 and 3.
        m_entries.push_back({child, m_charCount, count});
        m_charCount += count;
        m_text += text;
    }
}

TextSnapshotRecord::~TextSnapshotRecord()
{
    for (const Entry& entry : m_entries) {
        // The player is asked for node by node, as a node may have none.
        CorePlayer* player = entry.node->player();
        if (player && !player->stopping())
            entry.node->releaseTextSelection();
    }
}

void TextSnapshotRecord::trace(TVgc::GC* gc) const
{
    for (const Entry& entry : m_entries)
        gc->markReference(entry.node);
}

int32_t TextSnapshotRecord::findText(int32_t begin, const std::u16string& find, bool caseSensitive) const
{
    if (m_text.empty() || find.empty() || begin < 0 || size_t(begin) >= m_text.size())
        return -1;
    const auto same = [caseSensitive](char16_t a, char16_t b) {
        return caseSensitive ? a == b : razuvez::UnicodeCase::toLower(a) == razuvez::UnicodeCase::toLower(b);
    };
    // Written as a sum, since a subtraction would wrap for a find longer than the text.
    for (size_t at = size_t(begin); at + find.size() <= m_text.size(); ++at) {
        size_t i = 0;
        while (i < find.size() && same(m_text[at + i], find[i]))
            ++i;
        if (i == find.size())
            return int32_t(at);
    }
    return -1;
}

} // namespace coreplayer
