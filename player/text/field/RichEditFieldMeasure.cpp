/*
 * Measures lines: their heights, the width of their runs, the x position of a character and the
 * extent of the whole text. getLineMetrics and getLineRuns compute a line's values once and keep
 * them on the line, so a change to cells or formats has to invalidate it. charX walks the runs and
 * adds the alignment shift; charAtX, textWidth and lineMetricsPixels all build on it. Device work
 * runs inside a DeviceBracket, and much of the arithmetic depends on the content's version.
 */
#include <algorithm>
#include <cmath>

#include "player/text/field/RichEditField.h"
#include "player/text/field/TextInputController.h"

namespace coreplayer {

namespace {

constexpr uint16_t kTab = 9;
constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kNoBreakSpace = 0xa0;
constexpr uint16_t kLineFeed = 10;
constexpr uint16_t kCarriageReturn = 13;
// In twips, as it goes through twipsToDevice: half an inch, or 36 points.
constexpr int32_t kBulletIndent = 720;

bool isSpace(uint16_t code) { return code == kSpace || code == kNoBreakSpace; }

} // namespace

// Brackets nest, since charAtX opens one, charX another and getLineRuns a third; the destructor
// matches each begin with one endDraw on every return path.
RichEditField::DeviceBracket::DeviceBracket(EDevice& device) : m_device(device) { m_device.begin(); }

RichEditField::DeviceBracket::~DeviceBracket() { m_device.endDraw(); }

void RichEditField::selectCharFormat(uint16_t index)
{
    // An index outside the table falls back to the field's current format. The metrics are bound
    // before the font is selected.
    ECharFormat& format = index < m_charFormats.size() ? *m_charFormats[index] : charFormat;
    const int32_t version = contentSwfVersion();
    format.bindMetrics(*m_device, version);
    m_device->selectFont(format, version);
}

const EParaFormat& RichEditField::paraFormatOfLine(int32_t line) const
{
    const ELine& at = *m_lines[size_t(line)];
    if (at.charCount() == 0)
        return paraFormat;
    // The first cell speaks for the whole line; a line without cells takes the current paragraph
    // format.
    const uint16_t index = at.chars()[0].paraFormat;
    return index < m_paraFormats.size() ? *m_paraFormats[index] : paraFormat;
}

bool RichEditField::beginsParagraph(int32_t line) const
{
    return line == 0 || (line <= lineCount() && m_lines[size_t(line - 1)]->endsParagraph());
}

void RichEditField::getLineMetrics(int32_t lineIndex)
{
    ELine& line = *m_lines[size_t(lineIndex)];
    if (line.metricsValid)
        return;
    DeviceBracket bracket(*m_device);
    const int32_t version = contentSwfVersion();
    int32_t ascent = 0;
    int32_t descent = 0;
    // A line without cells gets its height from the current format, not zero.
    if (line.charCount() == 0) {
        charFormat.bindMetrics(*m_device, version);
        ascent = charFormat.ascent;
        descent = charFormat.descent;
    }
    for (int32_t i = 0; i < line.charCount(); ++i) {
        const uint16_t index = line.chars()[i].charFormat;
        // Neighbouring cells mostly share a format, so it is bound only where the index changes.
        if (i > 0 && index == line.chars()[i - 1].charFormat)
            continue;
        ECharFormat& format = index < m_charFormats.size() ? *m_charFormats[index] : charFormat;
        format.bindMetrics(*m_device, version);
        ascent = std::max(ascent, format.ascent);
        descent = std::max(descent, format.descent);
    }
    line.ascent = ascent;
    line.descent = descent;
    line.leading = twipsToDevice(paraFormatOfLine(lineIndex).leading, true);
    // The largest ascent and the largest descent may come from different formats: 12 and 3 beside
    // 10 and 5 give 17 before leading.
    line.height = ascent + descent + line.leading;
    // A strongly negative leading can outweigh the glyphs: 10 + 3 - 20 is -7, which becomes 0 from
    // version 8 on.
    if (version >= 8 && line.height < 0)
        line.height = 0;
    line.metricsValid = true;
}

// A field the glyph renderer draws measures its cells as they are drawn,
// from the pen.
double RichEditField::measureCells(int32_t lineIndex, int32_t first, int32_t count, double penX)
{
    // The cells must share one character format, because only the first one's is selected.
    if (count <= 0)
        return 0;
    const ELine& line = *m_lines[size_t(lineIndex)];
    selectCharFormat(line.chars()[first].charFormat);
    // The cell after the run goes along with it, or null at the end of the line.
    const EChar* next = first + count < line.charCount() ? &line.chars()[first + count] : nullptr;
    SGlyphfieldRenderer* run = m_useGlyphfield ? m_glyphfield.get() : nullptr;
    if (!(m_flags & kPassword))
        return m_device->measureRun(line.chars() + first, next, count, nullptr, run, penX);
    const std::vector<EChar> masked = maskedPasswordRun(lineIndex, first, count);
    return m_device->measureRun(masked.data(), next, count, nullptr, run, penX);
}

std::vector<EChar> RichEditField::maskedPasswordRun(int32_t lineIndex, int32_t first, int32_t count)
{
    const EChar* cells = m_lines[size_t(lineIndex)]->chars() + first;
    // The mask is put on a copy, so the stored text stays intact; each cell keeps its format
    // indexes, and with them the font it is measured in.
    std::vector<EChar> masked(cells, cells + count);
    if (m_textInputController && m_textInputController->masksSecureText()) {
        m_textInputController->maskSecureText(masked.data(), count, lineIndex, this);
        return masked;
    }
    for (EChar& cell : masked)
        cell.code = '*';
    return masked;
}

void RichEditField::layoutEdges(int32_t& left, int32_t& right)
{
    left = m_layoutRect.xmin;
    right = m_layoutRect.xmax;
    // From version 9 on an empty layout rectangle counts as zero wide at position 0, whatever
    // edges it stores.
    if (contentSwfVersion() >= 9 && m_layoutRect.isEmpty())
        left = right = 0;
}

// A tab moves the pen to the next stop beyond it; without stops to the next
// multiple of four half extents.
double RichEditField::tabWidth(const EParaFormat& para, int32_t leftOffset, uint16_t formatIndex, double pen)
{
    int32_t left = 0;
    int32_t right = 0;
    layoutEdges(left, right);
    if (!para.tabStops.empty()) {
        for (const int32_t stop : para.tabStops) {
            // Stops are scaled by 20 to twips, so a stop at 50 becomes 1000; the product is formed
            // in 64 bits before it is narrowed.
            const double at = double(left) + leftOffset + twipsToDevice(int32_t(int64_t(stop) * 20), false);
            // The first stop beyond the pen is taken, which relies on the stops being in ascending
            // order.
            if (at > pen)
                return at - pen;
        }
        // Behind the last stop a tab has no width.
        return 0;
    }
    ECharFormat& format = formatIndex < m_charFormats.size() ? *m_charFormats[formatIndex] : charFormat;
    format.bindMetrics(*m_device, contentSwfVersion());
    const double interval = 4.0 * format.halfExtent;
    if (interval <= 0)
        return 0;
    // With a half extent of 60 the interval is 240: a pen at 500 moves 220 to 720. A pen already
    // on a multiple, such as 480, moves a full interval, so the tab does not collapse.
    return (std::floor(pen / interval) + 1) * interval - pen;
}

// The paragraph's offsets of the line, which need no measuring.
void RichEditField::lineOffsets(int32_t lineIndex, LineRuns& out)
{
    const EParaFormat& para = paraFormatOfLine(lineIndex);
    // The first-line indent applies only where a paragraph begins; block indent and bullet room
    // apply to each of its lines.
    out.indentOffset = (beginsParagraph(lineIndex) ? twipsToDevice(para.indent, false) : 0) + twipsToDevice(para.blockIndent, false)
        + (para.bullet ? twipsToDevice(kBulletIndent, false) : 0);
    const bool images = hasImages();
    // Beside an image the larger of margin and inset counts, not their sum.
    out.leftOffset = twipsToDevice(images ? std::max<int32_t>(para.leftMargin, para.leftInset(lineIndex)) : para.leftMargin, false);
    out.rightOffset = twipsToDevice(images ? std::max<int32_t>(para.rightMargin, para.rightInset(lineIndex)) : para.rightMargin, false);
    // lineStart reads indentOffset and leftOffset, so it has to come after both.
    out.start = lineStart(out);
}

const LineRuns& RichEditField::getLineRuns(int32_t lineIndex)
{
    ELine& line = *m_lines[size_t(lineIndex)];
    if (line.runCache)
        return *line.runCache;
    DeviceBracket bracket(*m_device);
    auto runs = std::make_unique<LineRuns>();
    const EParaFormat& para = paraFormatOfLine(lineIndex);
    lineOffsets(lineIndex, *runs);
    // The paragraph end stays out of the runs and adds no width.
    int32_t end = line.charCount();
    if (end > 0 && isParagraphEnd(line.chars()[end - 1].code))
        --end;
    double pen = runs->start;
    for (int32_t i = 0; i < end;) {
        LineRun run;
        run.first = i;
        // In a password field a tab is masked like any other character, so it stays inside an
        // ordinary run.
        if (line.chars()[i].code == kTab && !(m_flags & kPassword)) {
            run.count = 1;
            run.tab = true;
            run.width = tabWidth(para, runs->leftOffset, line.chars()[i].charFormat, pen);
        } else {
            int32_t j = i + 1;
            // A run ends at a change of character format or before a tab: "ab\tcd" in one format
            // gives runs of 2, 1 and 2 cells.
            while (j < end && line.chars()[j].charFormat == line.chars()[i].charFormat
                   && !(line.chars()[j].code == kTab && !(m_flags & kPassword)))
                ++j;
            run.count = j - i;
            run.width = measureCells(lineIndex, i, run.count, pen);
        }
        // The pen has to be carried along, because a tab's width depends on where it starts.
        pen += run.width;
        i += run.count;
        runs->runs.push_back(run);
    }
    // The line owns the runs, so the returned reference lasts only as long as this cache.
    line.runCache = std::move(runs);
    return *line.runCache;
}

double RichEditField::lineStart(const LineRuns& runs)
{
    int32_t left = 0;
    int32_t right = 0;
    layoutEdges(left, right);
    const int64_t offsets = int64_t(runs.indentOffset) + runs.leftOffset;
    // A negative sum would start the line left of the field; from version 8 on it starts at the
    // edge instead.
    if (contentSwfVersion() >= 8 && offsets < 0)
        return left;
    // Offsets wider than the field stop at its right edge: with edges 0 and 1000, an offset of
    // 1200 starts at 1000.
    return double(std::min<int64_t>(left + offsets, right));
}

// The spaces closing a line that is not left-aligned: their width, their
// count, and whether an LF (or the field's end) makes it a paragraph's last.
void RichEditField::trailingSpaces(int32_t lineIndex, double& width, int32_t& count, bool& lastOfParagraph)
{
    const ELine& line = *m_lines[size_t(lineIndex)];
    width = 0;
    count = 0;
    // The last line of the field counts as a paragraph's last even without an LF. A CR is skipped
    // below without setting this.
    lastOfParagraph = lineIndex == lineCount() - 1;
    for (int32_t i = line.charCount() - 1; i >= 0; --i) {
        const uint16_t code = line.chars()[i].code;
        if (code == kCarriageReturn)
            continue;
        if (code == kLineFeed) {
            lastOfParagraph = true;
            continue;
        }
        if (!isSpace(code))
            break;
        // Spaces are measured one by one, since neighbours may differ in format.
        width += measureCells(lineIndex, i, 1);
        ++count;
    }
}

double RichEditField::charX(int32_t lineIndex, int32_t index, int32_t* rightEdge, bool noAlign)
{
    // Set before the range check, so a line that does not exist leaves 0 and not an old value.
    if (rightEdge)
        *rightEdge = 0;
    if (lineIndex < 0 || lineIndex >= lineCount())
        return 0;
    DeviceBracket bracket(*m_device);
    const LineRuns& runs = getLineRuns(lineIndex);
    const ELine& line = *m_lines[size_t(lineIndex)];
    const EParaFormat& para = paraFormatOfLine(lineIndex);
    const int32_t version = contentSwfVersion();
    double trailing = 0;
    int32_t trailingCount = 0;
    bool lastOfParagraph = lineIndex == lineCount() - 1;
    if (version >= 7 && !noAlign && para.align != EParaFormat::kLeft)
        trailingSpaces(lineIndex, trailing, trailingCount, lastOfParagraph);
    double pen = runs.start;
    // -1 marks the index as not yet found; the loop still runs to the end because pen must reach
    // the line's right edge.
    double position = -1;
    bool lastRunTab = false;
    for (const LineRun& run : runs.runs) {
        lastRunTab = run.tab;
        // Within a run the cells before index are measured afresh; at its first cell the pen is
        // already the answer. With a start of 20 and runs of 100 and 50, the second run begins at
        // 120.
        if (position < 0 && index >= run.first && index < run.first + run.count && index > run.first
            && (!run.tab || (m_flags & kPassword)))
            position = pen + measureCells(lineIndex, run.first, index - run.first, pen);
        else if (position < 0 && index == run.first)
            position = pen;
        pen += run.width;
    }
    // An index on the paragraph end or beyond it gets the position behind the last run, 170 in the
    // same example.
    if (position < 0)
        position = pen;
    double right = pen;
    if (!noAlign) {
        const double shift = alignmentShift(lineIndex, para, runs, pen, trailing, trailingCount, lastOfParagraph, lastRunTab, index);
        // A line wider than its room has a shift of 0 or less and stays at its start, so it is not
        // pushed out to the left.
        if (shift > 0) {
            position += shift;
            right += shift;
        }
    }
    if (rightEdge)
        *rightEdge = int32_t(right);
    return position;
}

double RichEditField::alignmentShift(int32_t lineIndex, const EParaFormat& para, const LineRuns& runs, double pen, double trailing,
                                     int32_t trailingCount, bool lastOfParagraph, bool lastRunTab, int32_t index)
{
    int32_t left = 0;
    int32_t right = 0;
    layoutEdges(left, right);
    const int32_t version = contentSwfVersion();
    const double start = runs.start;
    // The room between the line's start and the right margin, held at 0 when the margins cross.
    const double available = std::max(0.0, double(right) - start - runs.rightOffset);
    // From version 8 on closing spaces do not count towards the line's width; version 7 measures
    // them but leaves them in.
    const double lineEnd = pen - (version >= 8 ? trailing : 0);
    switch (para.align) {
    case EParaFormat::kRight:
        // lineEnd is a pen position, not a width, so start is added back to compare like with
        // like. With start 0, room 1000 and lineEnd 400 the shift is 599; centred it would be 300.
        return available + start - lineEnd - 1;
    case EParaFormat::kCenter:
        return std::floor((available + start - lineEnd) / 2);
    case EParaFormat::kJustify: {
        // A paragraph's last line and a line closing with a tab are not stretched.
        if (version < 8 || lastOfParagraph || lastRunTab)
            return 0;
        const ELine& line = *m_lines[size_t(lineIndex)];
        int32_t spaces = 0;
        int32_t before = 0;
        for (int32_t i = 0; i < line.charCount(); ++i) {
            if (line.chars()[i].code == kSpace) {
                ++spaces;
                // Only spaces left of the asked character push it to the right, so the shift
                // differs along the line and is 0 at index 0.
                if (i < index)
                    ++before;
            }
        }
        const int32_t inner = spaces - trailingCount;
        // No space lies between words, so there is nothing to widen and nothing to divide by.
        if (inner < 1)
            return 0;
        int32_t spacing = 0;
        if (line.charCount() > 0) {
            const uint16_t last = line.chars()[line.charCount() - 1].charFormat;
            spacing = twipsToDevice(last < m_charFormats.size() ? m_charFormats[last]->letterSpacing : charFormat.letterSpacing, false);
        }
        // The letter spacing behind the last character is not visible text, so it is given back to
        // the room.
        const int64_t free = int64_t(available + start - (lineEnd - spacing));
        // An index among the closing spaces has passed every inner one and takes the whole free
        // room.
        if (before > inner)
            return double(free);
        // Multiplying first keeps the rounding from adding up: 100 units over 3 spaces give 33, 66
        // and 100.
        return double(before * free / inner);
    }
    default:
        return 0;
    }
}

int32_t RichEditField::charAtX(int32_t lineIndex, double x, bool noAlign)
{
    if (lineIndex < 0 || lineIndex >= lineCount())
        return 0;
    DeviceBracket bracket(*m_device);
    int32_t low = 0;
    int32_t high = m_lines[size_t(lineIndex)]->charCount();
    // A binary search, which relies on charX not falling as the index grows. An exact hit returns
    // that index, otherwise the first one beyond x: with positions 0, 10, 20 and 30, x = 14 gives
    // 2.
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const double at = charX(lineIndex, middle, nullptr, noAlign);
        if (at == x)
            return middle;
        if (at < x)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return low;
}

int32_t RichEditField::textWidth()
{
    // A negative value means not measured; insertText and invalidateFormats set it to -1.
    if (m_cachedTextWidth >= 0)
        return m_cachedTextWidth;
    DeviceBracket bracket(*m_device);
    const bool fromLineStart = contentSwfVersion() >= 7;
    int32_t widest = 0;
    for (int32_t i = 0; i < lineCount(); ++i) {
        int32_t right = 0;
        // At index 0 a justified line has no shift, so its width is taken unstretched.
        const double start = charX(i, 0, &right, false);
        // From version 7 on the width runs from the line's own start, before that from the field's
        // left edge. A line from 300 to 700 in a field starting at 0 counts 400 or 700.
        const int64_t width = int64_t(right) - (fromLineStart ? int64_t(start) : int64_t(m_layoutRect.xmin));
        widest = int32_t(std::max<int64_t>(widest, width));
    }
    m_cachedTextWidth = widest;
    return widest;
}

int32_t RichEditField::countedLines() const
{
    int32_t count = lineCount();
    // A read-only field does not count the empty line that a closing paragraph end leaves behind.
    if ((m_flags & kReadOnly) && count > 0 && m_lines[m_lineCount - 1]->charCount() == 0)
        --count;
    return count;
}

int32_t RichEditField::uniformLineHeight()
{
    // With one format of each kind all lines are equally high, so the first stands for the rest. 0
    // tells textHeight to add them up one by one.
    if (m_charFormats.size() != 1 || m_paraFormats.size() != 1 || m_lineCount == 0)
        return 0;
    getLineMetrics(0);
    return m_lines[0]->height;
}

int32_t RichEditField::textHeight()
{
    const int32_t counted = countedLines();
    const int32_t uniform = uniformLineHeight();
    int64_t total = 0;
    int32_t lastLeading = 0;
    if (uniform) {
        total = int64_t(uniform) * counted;
        lastLeading = m_lines[0]->leading;
    } else {
        for (int32_t i = 0; i < counted; ++i) {
            getLineMetrics(i);
            total += m_lines[size_t(i)]->height;
            lastLeading = m_lines[size_t(i)]->leading;
        }
    }
    // The leading below the last line is left out from version 8 on: three lines of 20 with a
    // leading of 4 give 56. A single line keeps its leading.
    if (contentSwfVersion() >= 8 && counted > 1)
        total -= lastLeading;
    return int32_t(total);
}

double RichEditField::twipsToPixels(int32_t value)
{
    if (!usesOutlines() && m_useDeviceMatrix) {
        MATRIX floats = m_deviceMatrix;
        MATRIX::toFloat(floats);
        // The length of the transformed x axis is the scale, so rotation does not change the
        // result. With factors 3 and 4 the scale is 5, and 40 twips become 10 pixels.
        const double x = double(value) * floats.fa();
        const double y = double(value) * floats.fb();
        return std::sqrt(x * x + y * y) / 20;
    }
    // Both branches drop the sign.
    return std::abs(double(value)) / 20;
}

bool RichEditField::lineMetricsPixels(int32_t lineIndex, LinePixels& out)
{
    if (lineIndex < 0 || lineIndex >= lineCount())
        return false;
    // Fills ascent, descent, leading and height on the line, which are read below.
    getLineMetrics(lineIndex);
    int32_t right = 0;
    const double x = charX(lineIndex, 0, &right, false);
    const ELine& line = *m_lines[size_t(lineIndex)];
    out.x = twipsToPixels(int32_t(x));
    out.width = twipsToPixels(int32_t(right - x));
    out.ascent = twipsToPixels(line.ascent);
    out.descent = twipsToPixels(line.descent);
    out.height = twipsToPixels(line.height);
    const double leading = twipsToPixels(line.leading);
    // twipsToPixels returned the magnitude; from version 10 on a negative leading gets its sign
    // back.
    out.leading = line.leading < 0 && contentSwfVersion() >= 10 ? -leading : leading;
    return true;
}

} // namespace coreplayer
