/*
 * Breaks the text into lines that fit the layout rectangle. The drivers wrapParagraph,
 * reflowLegacy and wrapParagraphLegacy follow one pattern: a split function says how many cells
 * the line keeps, moveTailToNewLine carries the rest to a new line, handleHardBreaks ends lines at
 * CR or LF, and pullNextLine joins the next line on so that it can be filled again. They edit
 * m_lines in place, so the indexes of later lines shift while they run. Widths come from
 * segmentWidth, or from charX in legacyReflowSplit.
 */
#include <algorithm>
#include <cmath>

#include "player/core/player/CorePlayer.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextBreakRules.h"

namespace coreplayer {

namespace {

constexpr uint16_t kTab = 9;
constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kNoBreakSpace = 0xa0;
constexpr uint16_t kLineFeed = 10;
constexpr int32_t kSpaceNudgeVersion = 27;

bool isSpace(uint16_t code) { return code == kSpace || code == kNoBreakSpace; }

// Cells before index and after it would be the two halves of one character.
bool splitsPair(const ELine& line, int32_t index)
{
    // False at both ends of the line, so a split at 0 or at the cell count never counts as cutting
    // a pair.
    return index > 0 && index < line.charCount() && isHighSurrogate(line.chars()[index - 1].code)
        && isLowSurrogate(line.chars()[index].code);
}

} // namespace

// The span the cells may fill. A rectangle from 100 to 500 with offsets 20 and 30 gives 120 to
// 470, so 350 is available. Offsets of 300 and 200 would cross; right is then raised to left, 400,
// and 0 is available, never less.
RichEditField::WrapLimits RichEditField::wrapLimits(int32_t lineIndex)
{
    LineRuns runs;
    lineOffsets(lineIndex, runs);
    WrapLimits limits;
    const int64_t xmin = m_layoutRect.xmin;
    const int64_t xmax = m_layoutRect.xmax;
    const int64_t width = xmax - xmin;
    limits.left = std::min(xmin + std::min<int64_t>(width, runs.leftOffset), xmax);
    limits.right = std::max({xmax - std::min<int64_t>(width, runs.rightOffset), xmin, limits.left});
    limits.available = limits.right - limits.left;
    return limits;
}

// The index of the first CR or LF, or of the last cell if there is none. An empty line gives -1.
int32_t RichEditField::paragraphEnd(const ELine& line)
{
    for (int32_t i = 0; i < line.charCount(); ++i) {
        if (isParagraphEnd(line.chars()[i].code))
            return i;
    }
    return line.charCount() - 1;
}

// Measures the cells [first, end) from the line's start. The result is the pen's position after
// them, or with widthOnly their width, plus the alignment shift unless noAlign is set. penX is
// added to the pen for measuring only, for a piece that stands further along the line.
double RichEditField::segmentWidth(int32_t lineIndex, int32_t first, int32_t end, int32_t* rightEdge, bool widthOnly, bool noAlign,
                                   double penX)
{
    DeviceBracket bracket(*m_device);
    getLineMetrics(lineIndex);
    LineRuns runs;
    lineOffsets(lineIndex, runs);
    const ELine& line = *m_lines[size_t(lineIndex)];
    const EParaFormat& para = paraFormatOfLine(lineIndex);
    const int32_t version = contentSwfVersion();
    const double start = runs.start;
    // Callers pass an end of -1 to learn where the line starts.
    if (end < first) {
        if (rightEdge)
            *rightEdge = int32_t(start);
        return start;
    }
    // A closing CR or LF is left out, so it can not make a line too wide.
    int32_t last = line.charCount();
    if (last > 0 && isParagraphEnd(line.chars()[last - 1].code))
        --last;
    end = std::min(end, last);
    double trailing = 0;
    int32_t trailingCount = 0;
    bool lastOfParagraph = lineIndex == lineCount() - 1;
    if (version >= 8 && !noAlign && para.align != EParaFormat::kLeft)
        trailingSpaces(lineIndex, trailing, trailingCount, lastOfParagraph);
    double pen = start;
    for (int32_t i = std::max(first, 0); i < end;) {
        // A tab's width depends on where the pen stands, so tabs are taken one by one. In a
        // password field they are measured like other cells.
        if (line.chars()[i].code == kTab && !(m_flags & kPassword)) {
            pen += tabWidth(para, runs.leftOffset, line.chars()[i].charFormat, pen);
            ++i;
            continue;
        }
        // Neighbouring cells of one format are measured in a single call, which ends at a tab or a
        // change of format.
        int32_t j = i + 1;
        while (j < end && line.chars()[j].charFormat == line.chars()[i].charFormat && line.chars()[j].code != kTab)
            ++j;
        pen += measureCells(lineIndex, i, j - i, pen + penX);
        i = j;
    }
    double shift = 0;
    if (!noAlign) {
        const double available = std::max(0.0, double(m_layoutRect.xmax) - start - runs.rightOffset);
        const double w = pen - (version >= 8 ? trailing : 0) - start;
        shift = segmentShift(line, para, available, w, trailingCount, lastOfParagraph, end, version);
    }
    // A line wider than its room would get a negative shift; it stays at its start instead.
    if (shift < 1)
        shift = 0;
    if (rightEdge)
        *rightEdge = int32_t(pen + shift);
    return (widthOnly ? pen - start : pen) + shift;
}

// How far alignment moves the end of a segment of width w. With 400 available and w of 300, right
// alignment gives 99 and centering 50.
double RichEditField::segmentShift(const ELine& line, const EParaFormat& para, double available, double w, int32_t trailingCount,
                                   bool lastOfParagraph, int32_t end, int32_t version)
{
    switch (para.align) {
    case EParaFormat::kRight:
        return available - w - 1;
    case EParaFormat::kCenter:
        return std::floor((available - w) / 2);
    case EParaFormat::kJustify: {
        // The last line of a paragraph is not stretched, nor is any line before version 8.
        if (version < 8 || lastOfParagraph)
            return 0;
        int32_t spaces = 0;
        int32_t before = 0;
        for (int32_t i = 0; i < line.charCount(); ++i) {
            if (line.chars()[i].code == kSpace) {
                ++spaces;
                // A space in the line's first cell counts among the spaces but not among those
                // before the end.
                if (i >= 1 && i < end)
                    ++before;
            }
        }
        // Trailing spaces take no share of the free room.
        const int32_t inner = spaces - trailingCount;
        if (inner < 1)
            return 0;
        // The end lies among the trailing spaces, so the segment gets the whole room.
        if (inner < before)
            return available - w;
        // The share of the room that falls before the end: with 2 of 4 inner spaces before it and
        // 80 free, 40.
        return double(int64_t(before) * int64_t(available - w) / inner);
    }
    default:
        return 0;
    }
}

// ---- Current wrapping ---------------------------------------------------------

int32_t RichEditField::wrapParagraph(int32_t lineIndex, int32_t estimate)
{
    // Fills one line after another until the paragraph or the text ends, and answers the index of
    // the line it stopped at. It stops early, with the text still whole, when a line can not be
    // added or joined.
    DeviceBracket bracket(*m_device);
    const int32_t mode = fontBreakMode();
    while (lineIndex < lineCount()) {
        ELine& line = *m_lines[size_t(lineIndex)];
        // Without word wrap, or with an empty rectangle, only CR and LF end lines.
        if (line.charCount() > 0 && (m_flags & kWordWrap) && !m_layoutRect.isEmpty()) {
            if (lineIndex == 0 && hasImages() && imageTags.front().firstInText)
                flowFirstImage();
            const int32_t split = currentWrapSplit(lineIndex, estimate, mode);
            if (split < line.charCount()) {
                if (!moveTailToNewLine(lineIndex, split))
                    return lineIndex;
                if (hasImages())
                    flowImages(line.charCount(), lineIndex);
                // The cells moved out now lead the next line, which is measured in its turn and
                // may be split again.
                ++lineIndex;
                continue;
            }
        }
        const HardBreak outcome = handleHardBreaks(lineIndex);
        if (outcome == HardBreak::kSplit) {
            ++lineIndex;
            continue;
        }
        if (outcome == HardBreak::kStop) {
            if (hasImages() && line.endsParagraph() && lineIndex + 1 < lineCount() && this->line(lineIndex + 1).charCount() > 0)
                flowImages(line.charCount(), lineIndex);
            return lineIndex;
        }
        // After a pull the same line goes round again with more cells, until it overflows, ends
        // the paragraph or is the last one.
        if (!pullNextLine(lineIndex))
            return lineIndex;
    }
    return lineIndex;
}

// Where the line must end so that it fits: its length when all of it does.
int32_t RichEditField::currentWrapSplit(int32_t lineIndex, int32_t estimate, int32_t mode)
{
    const ELine& line = *m_lines[size_t(lineIndex)];
    const int32_t length = line.charCount();
    const WrapLimits limits = wrapLimits(lineIndex);
    const int32_t paraEnd = paragraphEnd(line);
    const auto breakAfter = [&](int32_t j) {
        // After the last cell there is no neighbour, and 0 stands in for it.
        return TextBreakRules::canWrapBetween(line.chars()[j].code, j + 1 < length ? line.chars()[j + 1].code : 0, mode);
    };
    int32_t guess = paraEnd;
    // The estimate serves as the width of one cell: 3500 available at 100 each gives k = 35 and a
    // guess of index 34. An estimate below 1, or a guess past the line, tries everything up to the
    // paragraph's end.
    if (estimate >= 1) {
        const int64_t k = limits.available / estimate;
        guess = k < 1 ? paraEnd : k == 1 ? 1 : int32_t(std::min<int64_t>(k - 1, length));
        if (guess >= length)
            guess = paraEnd;
    }
    int32_t h = guess;
    bool found = false;
    const auto searchBreak = [&](int32_t from) {
        h = from;
        found = false;
        // Looks backwards for a cell the line may end after. If there is none, h stays at the
        // starting cell and found is false, so the cut may fall inside a word.
        for (int32_t j = std::min(from, length - 1); j >= 0; --j) {
            if (breakAfter(j)) {
                h = j;
                found = true;
                return;
            }
        }
    };
    searchBreak(guess);
    // A position and not a width, so it can be compared with limits.right. Alignment is left out,
    // since its shift would blur whether the cells fit.
    double x = segmentWidth(lineIndex, 0, std::min(h + 1, length), nullptr, false, true);
    // Fitted glyphs make the first guess a poor one; each new guess scales
    // the cells kept by how far the line overshoots, and is below the last.
    if (glyphfieldFitsPixels() && paraFormatOfLine(lineIndex).align == EParaFormat::kLeft) {
        while (h > 0 && x > limits.right) {
            const double overshoot = x - double(limits.left);
            // With h at 40, 300 available and 400 used, the next guess is 30.
            int64_t next = overshoot <= 0 ? 0 : int64_t(double(h) * double(limits.available) / overshoot);
            if (next >= length)
                next = paraEnd;
            searchBreak(int32_t(next));
            x = segmentWidth(lineIndex, 0, std::min(h + 1, length), nullptr, false, true);
        }
    }
    if (x > limits.right) {
        // Gives back one breakable piece at a time, taking its width off x. This is skipped if the
        // line has no break to go back to.
        for (int32_t j = h - 1; found && x > limits.right && j >= 0; --j) {
            if (breakAfter(j)) {
                x -= segmentWidth(lineIndex, j + 1, h + 1, nullptr, true, true);
                h = j;
            }
        }
        // Still too wide with no break left, so cells go one by one, or two for a surrogate pair.
        // At least one cell stays even if it is too wide, which keeps the caller moving forward.
        while (x > limits.right && h > 0) {
            const int32_t cells = h >= 2 && splitsPair(line, h) ? 2 : 1;
            if (h + 1 - cells < 1)
                break;
            x -= segmentWidth(lineIndex, h + 1 - cells, h + 1, nullptr, true, true);
            h -= cells;
        }
    } else {
        h = extendFittingLine(lineIndex, h, x, found, limits, paraEnd, breakAfter);
    }
    // h is the last cell kept, so the split is one more. Spaces after it stay on this line even
    // past the margin, so that the next line does not begin with them.
    int32_t split = h + 1;
    while (split < length && isSpace(line.chars()[split].code))
        ++split;
    // The paragraph's closing CR or LF comes along too, rather than standing alone on the next
    // line.
    if (split < length && isParagraphEnd(line.chars()[split].code))
        ++split;
    // A pair goes whole to the next line, unless that would empty this one: a split of 1 between
    // two halves becomes 2.
    if (splitsPair(line, split))
        split = split - 1 > 0 ? split - 1 : split + 1;
    return std::min(split, length);
}

// Takes further pieces, each up to the next break, while they fit after x. Answers the last cell
// kept, which is h itself if nothing more fits.
template<typename BreakAfter>
int32_t RichEditField::extendFittingLine(int32_t lineIndex, int32_t h, double x, bool found, const WrapLimits& limits,
                                         int32_t paraEnd, const BreakAfter& breakAfter)
{
    const ELine& line = *m_lines[size_t(lineIndex)];
    // Pieces are measured where they would stand, after the line so far,
    // since fitted glyphs are as wide as their pens make them.
    const double start = segmentWidth(lineIndex, 0, -1, nullptr, false, true);
    bool tookPiece = false;
    for (;;) {
        const double room = limits.right - x;
        int32_t next = -1;
        // The search looks at no more cells than there are units of room left, so a long paragraph
        // is not scanned to its end for each line.
        for (int32_t k = h + 1, scanned = 0; room > 0 && k <= paraEnd && scanned < room; ++k, ++scanned) {
            if (breakAfter(k)) {
                next = k;
                break;
            }
        }
        if (next >= 0) {
            const double piece = segmentWidth(lineIndex, h + 1, next + 1, nullptr, true, true, x - start);
            if (x + piece <= limits.right) {
                x += piece;
                h = next;
                tookPiece = true;
                continue;
            }
            break;
        }
        // No break was found in reach, but the rest of the paragraph may still fit as a whole.
        if (paraEnd - h < room && paraEnd > h) {
            const double rest = segmentWidth(lineIndex, h + 1, paraEnd + 1, nullptr, true, true, x - start);
            if (x + rest <= limits.right)
                return paraEnd;
        }
        break;
    }
    // From version 9 on, a line without a break is filled cell by cell up to the margin. Older
    // content keeps the cell the guess gave.
    if (contentSwfVersion() >= 9 && !found && !tookPiece) {
        while (h + 1 <= paraEnd) {
            const int32_t cells = h + 2 <= paraEnd && splitsPair(line, h + 2) ? 2 : 1;
            const double piece = segmentWidth(lineIndex, h + 1, h + 1 + cells, nullptr, true, true, x - start);
            if (x + piece > limits.right)
                break;
            x += piece;
            h += cells;
        }
    }
    return h;
}

// Copies the cells from split on before removing them here. If the copy fails the new line is
// taken out again, so false means that the text is as it was.
bool RichEditField::moveTailToNewLine(int32_t lineIndex, int32_t split)
{
    if (!insertLine(lineIndex + 1))
        return false;
    ELine& line = *m_lines[size_t(lineIndex)];
    ELine& next = *m_lines[size_t(lineIndex + 1)];
    const int32_t moved = line.charCount() - split;
    if (!next.insertChars(0, line.chars() + split, moved, false)) {
        removeLines(lineIndex + 1, lineIndex + 1);
        return false;
    }
    line.removeChars(split, moved);
    return true;
}

// A CR or LF inside the line ends it there; one ending the field's last line
// gets an empty line after it.
RichEditField::HardBreak RichEditField::handleHardBreaks(int32_t lineIndex)
{
    const ELine& line = *m_lines[size_t(lineIndex)];
    // A CR or LF in the last cell is not inside the line, so the last cell is not looked at here.
    for (int32_t i = 0; i + 1 < line.charCount(); ++i) {
        if (isParagraphEnd(line.chars()[i].code))
            return moveTailToNewLine(lineIndex, i + 1) ? HardBreak::kSplit : HardBreak::kStop;
    }
    if (line.endsParagraph()) {
        if (lineIndex == lineCount() - 1)
            insertLine(lineIndex + 1);
        return HardBreak::kStop;
    }
    // kNone promises that a next line exists, which pullNextLine relies on.
    return lineIndex == lineCount() - 1 ? HardBreak::kStop : HardBreak::kNone;
}

// The paragraph goes on in the next line: its cells join this one.
bool RichEditField::pullNextLine(int32_t lineIndex)
{
    ELine& line = *m_lines[size_t(lineIndex)];
    ELine& next = *m_lines[size_t(lineIndex + 1)];
    // The cells are copied before their line is removed, so a failed insert loses nothing.
    if (!line.insertChars(line.charCount(), next.chars(), next.charCount(), false))
        return false;
    removeLines(lineIndex + 1, lineIndex + 1);
    return true;
}

// ---- Legacy wrapping ----------------------------------------------------------

// Version 6 editing: a line that reaches the right margin is cut at the last
// break before the cell that fits (or at that cell), the cut-off cells going
// on in a new line; short lines pull the paragraph's next line up.
void RichEditField::reflowLegacy(int32_t lineIndex)
{
    DeviceBracket bracket(*m_device);
    const int32_t mode = fontBreakMode();
    while (lineIndex >= 0 && lineIndex < lineCount()) {
        const int32_t split = legacyReflowSplit(lineIndex, mode);
        if (split > 0) {
            if (!moveTailToNewLine(lineIndex, split))
                return;
            ++lineIndex;
            continue;
        }
        const HardBreak outcome = handleHardBreaks(lineIndex);
        if (outcome == HardBreak::kSplit) {
            ++lineIndex;
            continue;
        }
        if (outcome == HardBreak::kStop || !pullNextLine(lineIndex))
            return;
    }
}

// 0 when the line stays whole.
int32_t RichEditField::legacyReflowSplit(int32_t lineIndex, int32_t mode)
{
    const ELine& line = *m_lines[size_t(lineIndex)];
    const int32_t count = line.charCount();
    if (count == 0 || !(m_flags & kWordWrap))
        return 0;
    const EParaFormat& para = paraFormatOfLine(lineIndex);
    // The margin can not push the limit left of the rectangle.
    const double limit = std::max<int64_t>(m_layoutRect.xmin, int64_t(m_layoutRect.xmax) - twipsToDevice(para.rightMargin, false));
    // A line that exactly reaches the limit already counts as too wide, whereas currentWrapSplit
    // accepts one that ends on it.
    if (charX(lineIndex, count, nullptr, true) < limit)
        return 0;
    // charAtX gives the starting point; the loop then goes back to a cell that begins left of the
    // limit.
    int32_t fit = std::min(count - 1, charAtX(lineIndex, limit, true));
    while (fit > 0 && charX(lineIndex, fit, nullptr, true) >= limit)
        --fit;
    // A CR or LF among the fitting cells comes before any width: in "ab", CR, "cd" it is at index
    // 2 and the split is 3. One in the last cell already ends the line and is left alone.
    for (int32_t i = 0; i <= std::min(fit, count - 2); ++i) {
        if (isParagraphEnd(line.chars()[i].code))
            return i + 1;
    }
    // Too narrow for a useful cut, so the line stays whole even though it reaches the margin.
    if (fit <= 1)
        return 0;
    // Without a break the cut falls at the cell that fits. With fit at 12 and a break after cell
    // 8, the split is 9.
    int32_t split = fit;
    for (int32_t g = fit - 1; g >= 1; --g) {
        if (legacyBreakBetween(line, g, mode)) {
            split = g + 1;
            break;
        }
    }
    // The split is at least 2 here, so stepping back still leaves a cell on the line.
    if (splitsPair(line, split))
        --split;
    return split;
}

// Whether a line may end after the cell prev. The two halves of a pair are kept together before
// any rule is asked; content below version 6 follows rules that also depend on a flag of the
// cell's format.
bool RichEditField::legacyBreakBetween(const ELine& line, int32_t prev, int32_t mode)
{
    const uint16_t before = line.chars()[prev].code;
    const uint16_t after = prev + 1 < line.charCount() ? line.chars()[prev + 1].code : 0;
    if (splitsPair(line, prev + 1))
        return false;
    if (contentSwfVersion() < 6) {
        const uint16_t format = line.chars()[prev].charFormat;
        const bool flag = format < m_charFormats.size() && (m_charFormats[format]->styleFlags & ECharFormat::kLegacyBreakFont);
        return TextBreakRules::canBreakLegacy(before, after, flag);
    }
    return TextBreakRules::canBreakBetween(before, after, mode, false);
}

void RichEditField::wrapParagraphLegacy(int32_t lineIndex, int32_t estimate)
{
    DeviceBracket bracket(*m_device);
    const int32_t mode = fontBreakMode();
    for (; lineIndex < lineCount();) {
        ELine& line = *m_lines[size_t(lineIndex)];
        if (line.charCount() > 0 && (m_flags & kWordWrap)) {
            const int32_t split = legacyWrapSplit(lineIndex, estimate, mode);
            if (split < line.charCount()) {
                // Unlike wrapParagraph, this stops after the first cut. The new line may still be
                // too long and is left for another call.
                moveTailToNewLine(lineIndex, split);
                return;
            }
        }
        const HardBreak outcome = handleHardBreaks(lineIndex);
        if (outcome != HardBreak::kNone || !pullNextLine(lineIndex))
            return;
    }
}

// Like currentWrapSplit, this guesses, goes back to a break, then gives cells up or takes more. It
// uses the legacy break rules, and the answer is the number of cells to keep, the line's length if
// all of it stays.
int32_t RichEditField::legacyWrapSplit(int32_t lineIndex, int32_t estimate, int32_t mode)
{
    const ELine& line = *m_lines[size_t(lineIndex)];
    const int32_t length = line.charCount();
    const int32_t lastIndex = length - 1;
    const WrapLimits limits = wrapLimits(lineIndex);
    const int32_t paraEnd = paragraphEnd(line);
    int32_t guess = lastIndex;
    if (estimate >= 1) {
        const int64_t k = limits.available / estimate;
        guess = k < 1 ? paraEnd : k == 1 ? 1 : int32_t(std::min<int64_t>(k - 1, length));
        if (guess >= length)
            guess = paraEnd;
    } else if (m_player && m_player->currentSwfVersion() > kSpaceNudgeVersion && guess < lastIndex
               && line.chars()[guess].code != kSpace && line.chars()[guess + 1].code == kSpace) {
        ++guess;
    }
    int32_t end = guess;
    // A paragraph whose closing CR or LF is within the guess is first tried whole. Otherwise the
    // end moves back to the last cell before a break.
    if (paraEnd > guess || !isParagraphEnd(line.chars()[paraEnd].code)) {
        for (int32_t j = guess; j >= 1; --j) {
            if (legacyBreakBetween(line, j - 1, mode)) {
                end = j - 1;
                break;
            }
        }
    }
    double x = segmentWidth(lineIndex, 0, end + 1, nullptr, false, true);
    if (x > limits.right) {
        int32_t kept = end;
        // Each round drops the last piece: with kept at 11 and a break after cell 7, the cells 8
        // to 11 go and kept becomes 7. Without a break one cell goes at a time.
        while (x > limits.right && kept > 0) {
            int32_t from = kept;
            for (int32_t j = kept - 1; j >= 0; --j) {
                if (legacyBreakBetween(line, j, mode)) {
                    from = j + 1;
                    break;
                }
            }
            // A single cell that is the second half of a pair takes the first half with it.
            if (from == kept && splitsPair(line, kept))
                --from;
            if (from < 1)
                from = kept;
            if (from < 1)
                break;
            x -= segmentWidth(lineIndex, from, kept + 1, nullptr, true, true);
            kept = from - 1;
        }
        end = kept;
    } else {
        // There is room left, so whole pieces are added while they fit; to is the last cell of the
        // next one.
        for (;;) {
            int32_t to = end + 1;
            while (to < lastIndex && !isParagraphEnd(line.chars()[to].code) && !legacyBreakBetween(line, to, mode))
                ++to;
            if (to > lastIndex || end + 1 > lastIndex)
                break;
            const double piece = segmentWidth(lineIndex, end + 1, to + 1, nullptr, true, true);
            if (x + piece > limits.right)
                break;
            x += piece;
            end = to;
        }
    }
    int32_t split = end + 1;
    // Just one space or line feed after the end stays on this line, where currentWrapSplit takes
    // the whole run of spaces.
    if (split < length && (line.chars()[split].code == kSpace || line.chars()[split].code == kLineFeed)) {
        split = std::min(split + 1, length);
    } else if (split < length && !legacyBreakBetween(line, end, mode)) {
        // The line would end inside a word, so the split goes back to the nearest break; without
        // one it stays where it is.
        for (int32_t j = end - 1; j >= 0; --j) {
            if (legacyBreakBetween(line, j, mode)) {
                split = j + 1;
                break;
            }
        }
    }
    if (splitsPair(line, split))
        split = split - 1 > 0 ? split - 1 : split + 1;
    // At least one cell stays, so a cut line is never left empty.
    return std::max(std::min(split, length), 1);
}

} // namespace coreplayer
