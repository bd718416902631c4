/*
 * Prepares a range of a layout buffer for shaping by writing its findings into element flags,
 * element attributes and boundary words. analyzeText first resolves bidi levels, one paragraph at
 * a time and only where needed, then marks clusters and words, and finally settles scripts and
 * automatic kerning. The order matters: word starts are accepted only at cluster starts, scripts
 * are assigned by cluster, and kerning reads the scripts. From the clusters on, each pass also
 * descends into the buffers of groups. markTrailingElements stands apart and runs once line ends
 * are known.
 */
#include "player/text/fontengine/layout/TextAnalysis.h"

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/unicode/CodePointMemo.h"
#include "player/text/fontengine/font/unicode/BreakStateMachines.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/layout/BidiParagraph.h"

namespace fontengine {

namespace {

constexpr int32_t kArraysFailed = makeErrorCode(0x047C, ErrorModule::kTextAnalysis, ErrorKind::kAllocation);
constexpr int32_t kWholeBlockOption = 3;
constexpr uint32_t kGraphemePrepend = 10;
// Serves as the "nothing found yet" value in the script search, so it must differ from any script
// that scriptOfChar can return.
constexpr uint32_t kScriptNone = 255;
constexpr uint32_t kScriptCommonToo = 253;
constexpr uint32_t kScriptKana = 28;

bool isCharacter(const LayoutElement& element) { return element.kind() == kElementCharacter; }

// In the order of the code points: most text lies below the first
// right-to-left block or between the format characters and the
// presentation forms (the scripts of East Asia).
bool isRightToLeftCharacter(uint32_t c)
{
    if (c < 0x0590)
        return false;
    if (c <= 0x08FF)
        return true;
    if (c < 0x200F)
        return false;
    // The embedding, override and isolate controls count as right-to-left here, even those that
    // open a left-to-right stretch, because they too need the bidi algorithm.
    if (c <= 0x2069)
        return c == 0x200F || (c >= 0x202A && c <= 0x202E) || c >= 0x2066;
    if (c < 0xFB1D)
        return false;
    return c <= 0xFDFF || (c >= 0xFE70 && c <= 0xFEFE) || (c >= 0x10800 && c <= 0x10FFF) ||
           (c >= 0x1E800 && c <= 0x1EFFF);
}

bool isViramaClass(int32_t grapheme) { return grapheme == kGraphemeSpacingVirama || grapheme == kGraphemeVirama; }

bool isHardClusterBreak(int32_t grapheme)
{
    return grapheme == kGraphemeCR || grapheme == kGraphemeLF || grapheme == kGraphemeControl;
}

// d is the class of the character before and f that of the one at hand. Leading consonants, vowels
// and trailing consonants join in that order, so L, V, T form one syllable, while an L after a T
// starts a new one.
bool joinsHangul(int32_t d, int32_t f)
{
    return (d == kGraphemeL && (f == kGraphemeL || f == kGraphemeV || f == kGraphemeLV || f == kGraphemeLVT)) ||
           ((d == kGraphemeV || d == kGraphemeLV) && (f == kGraphemeV || f == kGraphemeT)) ||
           ((d == kGraphemeLVT || d == kGraphemeT) && f == kGraphemeT);
}

void setClusterStart(LayoutBuffer* buffer, int32_t i, bool start)
{
    uint64_t& word = buffer->boundary(i);
    // Clearing a cluster start also clears the character start, since no character may begin
    // inside a cluster. Setting it leaves the character bit as it was.
    word = start ? word | boundary_bits::kClusterStart
                 : word & ~(boundary_bits::kClusterStart | boundary_bits::kCharacterStart);
}

uint32_t scriptOfElement(const LayoutElement& element)
{
    return (element.attributes & element_attributes::kScriptMask) >> element_attributes::kScriptShift;
}

void setScript(LayoutElement& element, uint32_t script)
{
    element.attributes = (element.attributes & ~element_attributes::kScriptMask) |
                         script << element_attributes::kScriptShift;
}

using ScriptMemo = CodePointMemo<uint32_t, scriptOfChar>;

// The first concrete script of the cluster's characters, or none.
uint32_t clusterScript(const LayoutBuffer* buffer, int32_t from, int32_t to, ScriptMemo& scriptOf)
{
    for (int32_t i = from; i < to; ++i) {
        const LayoutElement& element = buffer->element(i);
        if (!isCharacter(element))
            continue;
        uint32_t script = scriptOf(element.code);
        if (script != kScriptCommon && script != kScriptCommonToo)
            return script;
    }
    return kScriptNone;
}

bool isEastAsianScript(uint32_t script)
{
    return script == kScriptHan || script == kScriptHiragana || script == kScriptKana || script == kScriptKatakana;
}

// Gives groups the level and direction of their paragraph and leaves other elements alone. The old
// level bits are cleared first, as the new ones are only or-ed in.
void setGroupLevels(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t paragraphLevel)
{
    uint32_t direction = (paragraphLevel & 1) ? element_flags::kParagraphDirection : 0;
    for (int32_t i = start; i < end; ++i) {
        LayoutElement& element = buffer->element(i);
        if (element.kind() != kElementGroup)
            continue;
        element.flags = (element.flags & ~(element_flags::kLevelMask | element_flags::kParagraphDirection)) |
                        uint32_t(paragraphLevel) << element_flags::kLevelShift | direction;
    }
}

// The view of the buffer that findWordBreaksWith works on: it asks for classes by position and
// reports breaks back. Elements that are not characters count as kWordOther.
struct WordSource {
    LayoutBuffer* buffer;
    CodePointMemo<uint32_t, wordBreakClass> classes;
    uint32_t classAt(int32_t position)
    {
        const LayoutElement& element = buffer->element(position);
        return isCharacter(element) ? classes(element.code) : kWordOther;
    }
    void recordBreak(int32_t position, int32_t)
    {
        uint64_t& word = buffer->boundary(position);
        // A break inside a cluster is dropped, so a word start is also a cluster start. This is
        // why markClusters has to run first.
        if (word & boundary_bits::kClusterStart)
            word |= boundary_bits::kWordStart;
    }
};

} // namespace

// Returns the index just after the first paragraph separator, or end. For a non-empty range the
// result lies beyond start, which keeps the loop in analyzeText moving.
int32_t findParagraphEnd(const LayoutBuffer* buffer, int32_t start, int32_t end)
{
    if (queryClientOption(buffer->client(), kWholeBlockOption) == 1 || start >= end)
        return end;
    for (int32_t i = start; i < end; ++i) {
        const LayoutElement& element = buffer->element(i);
        if (!isCharacter(element))
            continue;
        uint32_t c = element.code;
        int32_t after = -1;
        // A carriage return directly followed by a line feed is one separator: with the pair at 4
        // and 5 the next paragraph starts at 6. A carriage return at the end of the range stands
        // alone.
        if (c == 0x0A || c == 0x1C || c == 0x85 || c == 0x2029)
            after = i + 1;
        else if (c == 0x0D)
            after = (i + 1 < end && isCharacter(buffer->element(i + 1)) && buffer->element(i + 1).code == 0x0A) ? i + 2
                                                                                                             : i + 1;
        if (after != -1)
            return after < end ? after : end;
    }
    return end;
}

// A group's content counts as well, so one right-to-left character deep inside a group is enough
// to return false.
bool isFreeOfRightToLeft(const LayoutBuffer* buffer, int32_t start, int32_t end)
{
    for (int32_t i = start; i < end; ++i) {
        const LayoutElement& element = buffer->element(i);
        if (isCharacter(element)) {
            if (isRightToLeftCharacter(element.code))
                return false;
        } else if (const LayoutBuffer* group = buffer->subBuffer(i)) {
            if (!isFreeOfRightToLeft(group, 0, group->count()))
                return false;
        }
    }
    return true;
}

// Decides for each character, from its class and the one before it, whether a cluster starts
// there. Returns the number of clusters plus one for the closing boundary, with groups counted by
// the clusters inside them.
int32_t markClusters(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    int32_t clusters = 0;
    int32_t d = -1;
    uint32_t rememberedScript = 0;
    CodePointMemo<uint32_t, graphemeClass> classOf;
    for (int32_t i = start; i < end; ++i) {
        LayoutElement& element = buffer->element(i);
        if (!isCharacter(element)) {
            // The group itself adds nothing. With three clusters inside, the nested call returns
            // 4, taking off 2 leaves 2, and the increment below makes it 3 again.
            if (LayoutBuffer* group = buffer->subBuffer(i))
                clusters += markClusters(group, 0, group->count()) - 2;
            setClusterStart(buffer, i, true);
            ++clusters;
            // Acting as a control character, the element forces a new cluster at whatever follows
            // it.
            d = kGraphemeControl;
            continue;
        }
        int32_t f = static_cast<int32_t>(classOf(element.code));
        int32_t next = f;
        bool starts;
        if (i == start)
            starts = true;
        else if (f == kGraphemeOther)
            starts = d != int32_t(kGraphemePrepend);
        else if (d == kGraphemeCR && f == kGraphemeLF)
            starts = false;
        else if (isHardClusterBreak(d) || isHardClusterBreak(f))
            starts = true;
        else if (joinsHangul(d, f))
            starts = false;
        else if (f == kGraphemeExtend || f == kGraphemeSpacingMark) {
            starts = false;
            // Keeps the virama as the previous class across the mark, so that a consonant after
            // virama and mark can still join.
            if (isViramaClass(d))
                next = d;
        } else if (isViramaClass(f)) {
            starts = false;
            // A consonant joins across a virama only if its script matches this one. Consonant,
            // virama and consonant of one script become one cluster, while a consonant of another
            // script starts its own.
            rememberedScript = scriptOfChar(element.code);
        } else if (d == int32_t(kGraphemePrepend))
            starts = false;
        else if (f == kGraphemeConsonant && isViramaClass(d) && scriptOfChar(element.code) == rememberedScript)
            starts = false;
        else
            starts = !(f == kGraphemeRegionalIndicator && d == kGraphemeRegionalIndicator);
        setClusterStart(buffer, i, starts);
        clusters += starts ? 1 : 0;
        d = next;
    }
    // Closes the last cluster, so the buffer needs a boundary at end, one past the last element.
    // Only this bit is set and the rest of the word is kept.
    buffer->boundary(end) |= boundary_bits::kClusterStart;
    return clusters + 1;
}

void markWords(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    for (int32_t i = start; i < end; ++i) {
        if (LayoutBuffer* group = buffer->subBuffer(i))
            markWords(group, 0, group->count());
    }
    WordSource words{buffer, {}};
    findWordBreaksWith(start, end, words);
}

// Gives all characters of a cluster one script. Clusters with only common characters, such as
// spaces or digits, take over the script of the text before them.
void resolveScripts(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    uint32_t current = kScriptNone;
    ScriptMemo scriptOf;
    // Looks ahead for the first concrete script, so that common characters at the start get it
    // too: an opening bracket before a Greek word becomes Greek. Text without any concrete script
    // falls back to Latin.
    for (int32_t i = start; i < end && current == kScriptNone;) {
        int32_t next = buffer->nextClusterStart(i, end);
        current = clusterScript(buffer, i, next, scriptOf);
        i = next;
    }
    if (current == kScriptNone)
        current = kScriptLatin;
    for (int32_t i = start; i < end;) {
        int32_t next = buffer->nextClusterStart(i, end);
        uint32_t script = clusterScript(buffer, i, next, scriptOf);
        if (script != kScriptNone)
            current = script;
        for (int32_t k = i; k < next; ++k) {
            LayoutElement& element = buffer->element(k);
            // A group's content is resolved on its own and neither takes the script around it nor
            // passes its own on.
            if (LayoutBuffer* group = buffer->subBuffer(k))
                resolveScripts(group, 0, group->count());
            else if (isCharacter(element))
                setScript(element, current);
        }
        i = next;
    }
}

// Replaces the automatic setting with on or off. Kerning that was set explicitly is not touched.
void resolveAutoKerning(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    for (int32_t i = start; i < end; ++i) {
        LayoutElement& element = buffer->element(i);
        if (LayoutBuffer* group = buffer->subBuffer(i)) {
            resolveAutoKerning(group, 0, group->count());
            continue;
        }
        uint64_t& word = buffer->boundary(i);
        if (!isCharacter(element) || ((word & boundary_bits::kKerningMask) >> boundary_bits::kKerningShift) !=
                                         kKerningAutomatic)
            continue;
        // The word at boundary i governs the pair of elements i - 1 and i, and both must be
        // characters outside the East Asian scripts. Two Latin letters get kerning, a Latin letter
        // beside a Han character does not, and the first element of a range or group has no
        // partner and is off.
        bool on = i > start && isCharacter(buffer->element(i - 1)) && !isEastAsianScript(scriptOfElement(element)) &&
                  !isEastAsianScript(scriptOfElement(buffer->element(i - 1)));
        word = (word & ~boundary_bits::kKerningMask) | uint64_t(on ? kKerningOn : kKerningOff)
                                                           << boundary_bits::kKerningShift;
    }
}

void analyzeText(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    // Left-to-right paragraphs without right-to-left characters skip the bidi work and keep the
    // levels they have. A paragraph level of 1 needs it even for purely Latin text.
    if (start < end && (buffer->paragraphLevel() == 1 || !isFreeOfRightToLeft(buffer, start, end))) {
        for (int32_t paragraph = start; paragraph < end;) {
            int32_t paragraphEnd = findParagraphEnd(buffer, paragraph, end);
            BidiParagraph bidi(buffer, paragraph, paragraphEnd);
            if (bidi.unitCount() > 0) {
                bidi.resolve(buffer->paragraphLevel());
                // Groups take the level that was resolved for the paragraph, so this must follow
                // resolve. A failure is recorded in the buffer, and the remaining paragraphs and
                // passes still run.
                if (bidi.ok())
                    setGroupLevels(buffer, paragraph, paragraphEnd, bidi.paragraphLevel());
                else
                    buffer->recordError(kArraysFailed);
            }
            paragraph = paragraphEnd;
        }
    }
    // Past this point the passes may rely on at least one element, and an empty range leaves its
    // boundary word unchanged.
    if (start >= end)
        return;
    markClusters(buffer, start, end);
    markWords(buffer, start, end);
    resolveScripts(buffer, start, end);
    resolveAutoKerning(buffer, start, end);
}

// Flags the elements from lineEnd on so that they take the paragraph's direction instead of their
// own level.
void markTrailingElements(LayoutBuffer* buffer, int32_t start, int32_t lineEnd, int32_t end)
{
    for (int32_t i = start; i < end; ++i) {
        LayoutElement& element = buffer->element(i);
        // The flag is also cleared before lineEnd, so elements that were trailing in an earlier
        // line division do not keep it when the text is broken again.
        element.flags = i >= lineEnd ? element.flags | element_flags::kUseParagraphDirection
                                     : element.flags & ~element_flags::kUseParagraphDirection;
        // With the group's count as its line end, nothing inside a group is trailing, and flags
        // set there are cleared.
        if (LayoutBuffer* group = buffer->subBuffer(i))
            markTrailingElements(group, 0, group->count(), group->count());
    }
}

} // namespace fontengine
