/*
 * Applies positioning subtables at one element: value records for single glyphs and pairs, and
 * anchors for cursive joins and marks. applyPositioning unwraps extensions, hands contextual types
 * to applyContext and prepared class pairs to pairOfClasses, and otherwise checks the coverage
 * before it calls a handler. A handler finds the partner element if it needs one, asks the filter
 * through run.allows and then changes offsets and advances in the LayoutBuffer. The handlers here
 * report a length change of 0, and the position they return tells the walk where to go on.
 */
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/layout/opentype/LookupRun.h"

namespace fontengine {

namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kLayoutLookups, 0x1000};
constexpr uint32_t kRightToLeft = 0x1;

// The values are the lookup type numbers stored in the font, and applyPositioning relies on their
// order for its range tests.
enum PositioningType : uint32_t {
    kSingle = 1,
    kPair = 2,
    kCursive = 3,
    kMarkToBase = 4,
    kMarkToLigature = 5,
    kMarkToMark = 6,
    kContext = 7,
    kChainingContext = 8,
    kExtension = 9,
};

SubtableResult notApplied(int32_t position) { return {position + 1, 0, false}; }

// Adds the record's placement and advance values to the element.
void applyValueRecord(LookupRun& run, uint32_t format, int64_t record, int32_t element)
{
    int32_t values[4] = {0, 0, 0, 0};
    int64_t at = record;
    for (int bit = 0; bit < 4; ++bit) {
        // Fields are stored only for the bits that are set, so the read offset moves on only for
        // those: format 0x5 has its x placement at record and its x advance at record + 2. Higher
        // bits stand for device offsets, which follow these fields and are not read.
        if (format & (1u << bit)) {
            values[bit] = run.table->readS16(run.error, at);
            at += 2;
        }
    }
    // The values are gathered first, so a failed read leaves the element untouched instead of half
    // adjusted.
    if (hasError(run.error) || (values[0] == 0 && values[1] == 0 && values[2] == 0 && values[3] == 0))
        return;
    run.buffer->addPosition(element, values[0], values[1], values[2], values[3]);
}

bool readAnchor(LookupRun& run, int64_t anchor, int32_t* x, int32_t* y)
{
    // The three anchor formats begin with the same x and y; the contour point of format 2 and the
    // device offsets of format 3 are not used.
    uint32_t format = run.table->readU16(run.error, anchor);
    if (format < 1 || format > 3) {
        raiseError(run.error, kOrigin, ErrorKind::kMalformed);
        return false;
    }
    *x = run.table->readS16(run.error, anchor + 2);
    *y = run.table->readS16(run.error, anchor + 4);
    return !hasError(run.error);
}

// Marks the attachment: the attached element is no longer placed alone, and
// the boundaries from the element after the base up to it say so.
void markAttachment(LookupRun& run, int32_t base, int32_t attached)
{
    run.buffer->element(attached).attributes &= ~element_attributes::kPlaced;
    // The attached element can come before its base, as in cursive joins with the right-to-left
    // flag. Base 5 and attached 4 mark boundary 5; base 3 and attached 5 mark boundaries 4 and 5.
    int32_t from = base < attached ? base : attached;
    int32_t to = base < attached ? attached : base;
    for (int32_t k = from + 1; k <= to; ++k)
        run.buffer->boundary(k) |= boundary_bits::kPositioned;
}

SubtableResult single(LookupRun& run, int64_t subtable, uint32_t covered, int32_t p)
{
    // Format 1 has one record shared by the covered glyphs, and format 2 has one for each coverage
    // index: with value format 0x5 (4 bytes) and index 3, the record is at subtable + 20.
    uint32_t format = run.table->readU16(run.error, subtable);
    uint32_t valueFormat = run.table->readU16(run.error, subtable + 4);
    int64_t record;
    if (format == 1)
        record = subtable + 6;
    else if (format == 2)
        record = subtable + 8 + valueRecordSize(valueFormat) * covered;
    else {
        raiseError(run.error, kOrigin, ErrorKind::kUnsupportedFormat);
        return notApplied(p);
    }
    if (hasError(run.error) || !run.allows(&p, 1))
        return notApplied(p);
    applyValueRecord(run, valueFormat, record, p);
    return {p + 1, 0, true};
}

SubtableResult pair(LookupRun& run, int64_t subtable, uint32_t covered, int32_t p)
{
    FontTableReader* t = run.table;
    uint32_t format = t->readU16(run.error, subtable);
    uint32_t format1 = t->readU16(run.error, subtable + 4);
    uint32_t format2 = t->readU16(run.error, subtable + 6);
    int64_t size1 = valueRecordSize(format1), size2 = valueRecordSize(format2);
    int32_t second = run.nextUnskipped(p, run.rangeEnd);
    if (second < 0 || hasError(run.error))
        return notApplied(p);
    uint32_t secondGlyph = run.glyphAt(second);
    int64_t record = -1;
    if (format == 1) {
        int64_t set = subtable + t->readU16(run.error, subtable + 10 + 2 * int64_t(covered));
        uint32_t count = t->readU16(run.error, set);
        for (uint32_t k = 0; k < count && !hasError(run.error); ++k) {
            // A pair record is the second glyph followed by both value records, so its size
            // depends on the two formats. A glyph that is not listed leaves record at -1, and the
            // pair does not apply.
            int64_t at = set + 2 + (2 + size1 + size2) * int64_t(k);
            if (t->readU16(run.error, at) == secondGlyph) {
                record = at + 2;
                break;
            }
        }
    } else if (format == 2) {
        uint32_t class1 = run.glyphClassAt(subtable + t->readU16(run.error, subtable + 8), run.glyphAt(p));
        uint32_t class2 = run.glyphClassAt(subtable + t->readU16(run.error, subtable + 10), secondGlyph);
        uint32_t class2Count = t->readU16(run.error, subtable + 14);
        // The records form a table with a row for each first class: with 2 bytes per record, 5
        // second classes, class1 = 2 and class2 = 3, the record is number 13, at subtable + 42.
        record = subtable + 16 + (size1 + size2) * (int64_t(class1) * class2Count + class2);
    } else {
        raiseError(run.error, kOrigin, ErrorKind::kUnsupportedFormat);
        return notApplied(p);
    }
    int32_t matched[2] = {p, second};
    if (record < 0 || hasError(run.error) || !run.allows(matched, 2))
        return notApplied(p);
    if (format1 != 0)
        applyValueRecord(run, format1, record, p);
    if (format2 != 0)
        applyValueRecord(run, format2, record + size1, second);
    // With no second value record the walk resumes at the second element, so that it can be the
    // first of the next pair. With one, the second element is used up and the walk passes it.
    return {second + (format2 != 0 ? 1 : 0), 0, true};
}

// pair() for a prepared subtable of classes, with no error latched: the
// same questions and value record reads, without reading the header again
// or searching for the unfolded tables.
SubtableResult pairOfClasses(LookupRun& run, const CachedSubtable& cached, int32_t p)
{
    const CachedSubtable::PairClasses& prepared = cached.pairClasses;
    const uint16_t* values = run.cache->denseValues;
    const uint32_t glyph = run.glyphAt(p);
    // The default passed to valueOf is the answer for glyphs missing from the table: kNotCovered
    // for the coverage, and class 0 for the two class tables below.
    if (cached.dense[prepared.coverage].valueOf(values, glyph, kNotCovered) == kNotCovered)
        return notApplied(p);
    const int64_t size1 = valueRecordSize(prepared.format1), size2 = valueRecordSize(prepared.format2);
    const int32_t second = run.nextUnskipped(p, run.rangeEnd);
    if (second < 0 || hasError(run.error))
        return notApplied(p);
    const uint32_t class1 = cached.dense[prepared.first].valueOf(values, glyph, 0);
    const uint32_t class2 = cached.dense[prepared.second].valueOf(values, run.glyphAt(second), 0);
    const int64_t record = cached.offset + 16 + (size1 + size2) * (int64_t(class1) * prepared.class2Count + class2);
    // Most class pairs of a kerning table hold no values: such a pair
    // without a second record changes nothing, and when the second is the
    // element after the first and no subtable of the lookup is left to try,
    // the walk goes on there whether it acts or not, so the filter is not
    // asked.
    if (prepared.format2 == 0 && second == p + 1 && prepared.lastOfLookup &&
        valuesAllZero(run.table, prepared.format1, record))
        return notApplied(p);
    int32_t matched[2] = {p, second};
    if (!run.allows(matched, 2))
        return notApplied(p);
    if (prepared.format1 != 0)
        applyValueRecord(run, prepared.format1, record, p);
    if (prepared.format2 != 0)
        applyValueRecord(run, prepared.format2, record + size1, second);
    return {second + (prepared.format2 != 0 ? 1 : 0), 0, true};
}

// Joins the exit point of the first glyph to the entry point of the second by cutting advances at
// those points. Left to right, with zero offsets, exitX 500, entryX 20 and a second advance of
// 600, the first advance becomes 500 and the second glyph gets offset -20 and advance 580, which
// keeps its right edge in place.
void placeCursively(LookupRun& run, int32_t first, int32_t second, int32_t exitX, int32_t exitY, int32_t entryX,
                    int32_t entryY)
{
    LayoutBuffer* b = run.buffer;
    const ElementPlacement& one = b->placement(first);
    const ElementPlacement& two = b->placement(second);
    int32_t x1 = one.xOffset, y1 = one.yOffset, a1 = b->element(first).advance, b1 = one.yAdvance;
    int32_t x2 = two.xOffset, y2 = two.yOffset, a2 = b->element(second).advance, b2 = two.yAdvance;
    if ((b->effectiveLevel(first) & 1) == 0) {
        b->setPosition(first, x1, y1, x1 + exitX, exitY - y1);
        b->setPosition(second, -entryX, -entryY, a2 - (x2 + entryX), b2 - (y2 + entryY));
    } else {
        // Right to left, the second glyph stands to the left of the first, so the roles swap: the
        // second glyph's advance ends at its entry point, and the first is shifted back by its
        // exit point.
        b->setPosition(first, -exitX, -exitY, a1 - (x1 + exitX), b1 + exitY - y1);
        b->setPosition(second, x2, y2, x2 + entryX, y2 + entryY);
    }
    // This bit comes from the lookup flags and is separate from the text direction tested above;
    // it decides which of the two glyphs counts as attached.
    if (run.flags & kRightToLeft)
        markAttachment(run, second, first);
    else
        markAttachment(run, first, second);
}

SubtableResult cursive(LookupRun& run, int64_t subtable, uint32_t covered, int32_t p)
{
    FontTableReader* t = run.table;
    int32_t next = run.nextUnskipped(p, run.rangeEnd);
    if (next < 0)
        return notApplied(p);
    // Both glyphs must be in the same coverage, since one entry and exit record per covered glyph
    // supplies either side of a join.
    uint32_t nextCovered = run.coverageIndexAt(subtable + t->readU16(run.error, subtable + 2), run.glyphAt(next));
    if (nextCovered == kNotCovered)
        return notApplied(p);
    // Records are an entry offset and an exit offset: for coverage index 2 the entry is at
    // subtable + 14 and the exit at subtable + 16. An offset of 0 means the glyph has no such
    // anchor, and no join is made.
    uint32_t exit = t->readU16(run.error, subtable + 8 + 4 * int64_t(covered));
    uint32_t entry = t->readU16(run.error, subtable + 6 + 4 * int64_t(nextCovered));
    int32_t matched[2] = {p, next};
    int32_t exitX, exitY, entryX, entryY;
    if (exit == 0 || entry == 0 || hasError(run.error) || !readAnchor(run, subtable + exit, &exitX, &exitY) ||
        !readAnchor(run, subtable + entry, &entryX, &entryY) || !run.allows(matched, 2))
        return notApplied(p);
    placeCursively(run, p, next, exitX, exitY, entryX, entryY);
    // The walk moves on by one element, so the next one can chain on.
    return notApplied(p);
}

// The element the mark attaches to, walking back over what the flags skip
// and, except for mark to mark, over every mark.
int32_t findBase(LookupRun& run, int32_t mark, bool passMarks)
{
    // The search goes back to contextStart, so the base may lie before the range being worked on.
    // The result is -1 when nothing suitable is found.
    for (int32_t k = mark - 1; k >= run.contextStart; --k) {
        if (run.skips(k))
            continue;
        if (passMarks && run.gdef->classOf(run.error, run.glyphAt(k)) == kGdefMark)
            continue;
        return k;
    }
    return -1;
}

// Finds the mark offset that puts the mark's anchor on the base's anchor, taking the advances
// between them as they stand now. Left to right, baseX 300, markX 50 and a base advance of 600
// give 300 - 50 - 600 = -350 when the base has no offset and the mark follows directly.
void placeMark(LookupRun& run, int32_t base, int32_t mark, int32_t baseX, int32_t baseY, int32_t markX,
               int32_t markY)
{
    LayoutBuffer* b = run.buffer;
    int32_t x = baseX + b->placement(base).xOffset - markX;
    int32_t y = baseY + b->placement(base).yOffset - markY;
    if ((b->effectiveLevel(base) & 1) == 0) {
        for (int32_t k = base; k < mark; ++k) {
            x -= b->element(k).advance;
            y -= b->placement(k).yAdvance;
        }
    } else {
        // Right to left, the mark's origin lies left of the base's, so the advances after the base
        // up to and including the mark's own are added instead.
        for (int32_t k = base + 1; k <= mark; ++k) {
            x += b->element(k).advance;
            y += b->placement(k).yAdvance;
        }
    }
    // addPosition adds to what is there, so the present offset is subtracted to end at exactly x
    // and y. The advances stay as they were.
    b->addPosition(mark, x - b->placement(mark).xOffset, y - b->placement(mark).yOffset, 0, 0);
    markAttachment(run, base, mark);
}

SubtableResult markAttachmentHandler(LookupRun& run, uint32_t type, int64_t subtable, uint32_t markIndex, int32_t p)
{
    FontTableReader* t = run.table;
    if (t->readU16(run.error, subtable) != 1) {
        raiseError(run.error, kOrigin, ErrorKind::kUnsupportedFormat);
        return notApplied(p);
    }
    // A mark that starts a cluster is not attached to anything before it.
    if (run.buffer->boundary(p) & boundary_bits::kClusterStart)
        return notApplied(p);
    int32_t base = findBase(run, p, type != kMarkToMark);
    if (base < 0)
        return notApplied(p);
    uint32_t row = run.coverageIndexAt(subtable + t->readU16(run.error, subtable + 4), run.glyphAt(base));
    int32_t matched[2] = {base, p};
    if (row == kNotCovered || hasError(run.error) || !run.allows(matched, 2))
        return notApplied(p);
    uint32_t component = run.buffer->placement(p).ligatureComponent;
    // Marks that belong to different components of a ligature must not stack on each other.
    if (type == kMarkToMark && component != run.buffer->placement(base).ligatureComponent)
        return notApplied(p);
    uint32_t classCount = t->readU16(run.error, subtable + 6);
    int64_t markArray = subtable + t->readU16(run.error, subtable + 8);
    int64_t baseArray = subtable + t->readU16(run.error, subtable + 10);
    uint32_t markClass = t->readU16(run.error, markArray + 2 + 4 * int64_t(markIndex));
    int64_t markAnchor = markArray + t->readU16(run.error, markArray + 4 + 4 * int64_t(markIndex));
    // Anchor offsets count from the table that holds them: the base array, or for ligatures the
    // attachment table of that one ligature. The row is then the component the mark belongs to
    // instead of the coverage index.
    int64_t anchors = baseArray;
    uint32_t anchorRow = row;
    if (type == kMarkToLigature) {
        anchors = baseArray + t->readU16(run.error, baseArray + 2 + 2 * int64_t(row));
        uint32_t components = t->readU16(run.error, anchors);
        if (component >= components)
            return notApplied(p);
        anchorRow = component;
    }
    // Each row holds one offset per mark class: with 3 classes, row 2 and mark class 1, entry 7 is
    // read at anchors + 16. An offset of 0 means there is no anchor for that class.
    uint32_t anchor = t->readU16(run.error, anchors + 2 + 2 * (int64_t(markClass) + int64_t(classCount) * anchorRow));
    int32_t baseX, baseY, markX, markY;
    if (anchor == 0 || hasError(run.error) || !readAnchor(run, anchors + anchor, &baseX, &baseY) ||
        !readAnchor(run, markAnchor, &markX, &markY))
        return notApplied(p);
    placeMark(run, base, p, baseX, baseY, markX, markY);
    return {p + 1, 0, true};
}

} // namespace

// The bits are added up in place: without a population count instruction
// in the target, the builtin becomes a library call for every record.
int64_t valueRecordSize(uint32_t format)
{
    // Counts the set bits in pairs, then in fours, then in the whole byte, at two bytes a bit:
    // 0x05 gives 4 and 0xFF gives 16. Device bits count too, because their fields take up room
    // even though applyValueRecord does not read them.
    uint32_t bits = format & 0xFF;
    bits = bits - (bits >> 1 & 0x55);
    bits = (bits & 0x33) + (bits >> 2 & 0x33);
    return 2 * int64_t((bits + (bits >> 4)) & 0x0F);
}

bool valuesAllZero(FontTableReader* table, uint32_t format, int64_t record)
{
    // A failed read returns false and stays out of the run's error word; pairOfClasses then takes
    // the normal path, which reads the record again and reports the error there.
    int32_t error = 0;
    int64_t at = record;
    for (int bit = 0; bit < 4; ++bit) {
        if (format & (1u << bit)) {
            if (table->readS16(&error, at) != 0 || hasError(&error))
                return false;
            at += 2;
        }
    }
    return true;
}

SubtableResult applyPositioning(LookupRun& run, uint32_t type, int64_t subtable, int32_t position)
{
    // The inner type and subtable go through the whole dispatch again, so wrapped contexts and
    // prepared class pairs take the same paths as unwrapped ones.
    if (type == kExtension) {
        if (!unwrapExtension(run, kOrigin, kExtension, &type, &subtable))
            return notApplied(position);
        return applyPositioning(run, type, subtable, position);
    }
    // Contexts have to leave before the coverage test below, since their format 3 has no coverage
    // offset at subtable + 2.
    if (type == kContext || type == kChainingContext)
        return applyContext(run, type == kChainingContext, subtable, position);
    if (type == kPair && run.subtable && run.subtable->pairClasses.coverage >= 0 && !hasError(run.error))
        return pairOfClasses(run, *run.subtable, position);
    if (type < kSingle || type > kMarkToMark) {
        raiseError(run.error, kOrigin, ErrorKind::kUnsupportedFormat);
        return notApplied(position);
    }
    if (type >= kMarkToBase && (run.buffer->boundary(position) & boundary_bits::kClusterStart))
        return notApplied(position);
    uint32_t covered =
        run.coverageIndexAt(subtable + run.table->readU16(run.error, subtable + 2), run.glyphAt(position));
    if (covered == kNotCovered)
        return notApplied(position);
    switch (type) {
    case kSingle:
        return single(run, subtable, covered, position);
    case kPair:
        return pair(run, subtable, covered, position);
    case kCursive:
        if (run.table->readU16(run.error, subtable) != 1) {
            raiseError(run.error, kOrigin, ErrorKind::kUnsupportedFormat);
            return notApplied(position);
        }
        return cursive(run, subtable, covered, position);
    default:
        return markAttachmentHandler(run, type, subtable, covered, position);
    }
}

} // namespace fontengine
