/*
 * Compiles script patterns, or borrows them already compiled from the core's cache, and runs exec,
 * search, match, split and replace on them. Subjects are matched as UTF-8 by byte offset, while
 * results for script and m_lastIndex are string indices. Matching goes through matchAt, and execAt
 * adds Strings for the groups. One RegExpMatchRecord is reused for the matches of an operation, so
 * its offsets have to be read before the next match. Each loop that repeats a match has its own
 * way past an empty one, without which it would never end.
 */
#include "vm/core/RegExpPattern.h"

#include <csetjmp>
#include <cstring>

#include "vm/core/CompiledRegExp.h"
#include "vm/core/CompiledRegExpHolder.h"
#include "vm/core/String.h"
#include "vm/core/StringIndexedUtf8View.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// Letters found after the second slash go into a fixed array of this size; later ones are dropped,
// while a flags String is read in full.
constexpr int kMaxFlagLetters = 16;

Atom stringAtom(String* s) { return atomFromPointer(s, kStringType); }

// Bytes of the UTF-8 sequence its lead byte starts; 1 for a byte that starts none.
int32_t sequenceLength(const char* text, int32_t at, int32_t length)
{
    const uint8_t lead = uint8_t(text[at]);
    const int32_t expected = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end or broken by a wrong byte counts as 1, so callers stepping by
    // the result still advance. With E2 82 AC at 0 and length 3 the answer is 3, with length 2 it
    // is 1.
    if (expected == 1 || at + expected > length)
        return 1;
    for (int32_t i = 1; i < expected; ++i) {
        if ((uint8_t(text[at + i]) & 0xC0) != 0x80)
            return 1;
    }
    return expected;
}

// Names the stack guard's toplevel for the length of a compile (a compile
// that raises a stack overflow clears it itself).
class ThreadToplevelScope {
public:
    explicit ThreadToplevelScope(Toplevel* toplevel) { VmCore::setThreadToplevel(toplevel); }
    // Sets null, not the toplevel from before, so these scopes must not nest.
    ~ThreadToplevelScope() { VmCore::setThreadToplevel(nullptr); }
};

} // namespace

struct RegExpPattern::ScanResult {
    bool namedGroups = false;
    char letters[kMaxFlagLetters] = {};
    int32_t letterCount = 0;
};

// source must not be null, flags may be. kUtf is set from the start because pattern and subjects
// are handed over as UTF-8; flag letters only add bits.
RegExpPattern::RegExpPattern(VmCore* core, Toplevel* toplevel, String* source, String* flags)
    : m_core(core), m_options(CompiledRegExp::kUtf)
{
    TVgc::GC::writeBarrierRCAtSlot(&m_source, source);
    compileThroughCache(core, toplevel, source, flags);
}

RegExpPattern::RegExpPattern(const RegExpPattern& other)
    : m_core(other.m_core), m_options(other.m_options), m_global(other.m_global),
      m_hasNamedGroups(other.m_hasNamedGroups)
{
    TVgc::GC::writeBarrierRCAtSlot(&m_source, other.m_source);
    setHolder(other.m_holder);
}

RegExpPattern::~RegExpPattern()
{
    TVgc::GC::clearRCSlot(&m_source);
    TVgc::GC::clearRCSlot(&m_holder);
}

CompiledRegExp* RegExpPattern::compiled() const { return m_holder->compiled(); }

void RegExpPattern::trace(TVgc::GC* gc) const
{
    gc->markReference(m_source);
    gc->markReference(m_holder);
}

void RegExpPattern::setHolder(CompiledRegExpHolder* holder) { TVgc::GC::writeBarrierRCAtSlot(&m_holder, holder); }

// One pass finds named groups and, with wantFlags, the trailing letters. In "/ab/gi" the slashes
// at 0 and 3 raise the count to 2, then g and i are collected. The letter test comes before the
// slash test, so the second slash is not itself taken as a letter.
RegExpPattern::ScanResult RegExpPattern::scanSource(String* source, bool wantFlags)
{
    ScanResult result;
    const int32_t length = source->length();
    int32_t slashes = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = source->charCodeAtIndex(i);
        if (c == 0)
            break;
        // A search of the bare text, so an escaped or bracketed "(?P<" sets it too; it only makes
        // execAt ask the compiled pattern, whose table then decides which names exist.
        if (c == '(' && i + 3 < length && source->charCodeAtIndex(i + 1) == '?' && source->charCodeAtIndex(i + 2) == 'P'
            && source->charCodeAtIndex(i + 3) == '<')
            result.namedGroups = true;
        if (slashes == 2 && c < 0x80 && result.letterCount < kMaxFlagLetters)
            result.letters[result.letterCount++] = char(c);
        if (wantFlags && slashes < 2 && c == '/' && (i == 0 || source->charCodeAtIndex(i - 1) != '\\'))
            ++slashes;
    }
    return result;
}

void RegExpPattern::applyFlagLetters(const char* letters, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        switch (letters[i]) {
        case 'g': m_global = true; break;
        case 'i': m_options |= kIgnoreCaseBits; break;
        case 'm': m_options |= kMultilineBits; break;
        case 's': m_options |= kDotAllBits; break;
        case 'x': m_options |= kExtendedBits; break;
        default: break;
        }
    }
}

void RegExpPattern::compileThroughCache(VmCore* core, Toplevel* toplevel, String* source, String* flags)
{
    bool found = false;
    RegExpCacheEntry* entry = core->regExpCacheLookup(source, flags, found);
    // A hit replaces all that scanning and compiling would have set, the kUtf bit in the stored
    // options included.
    if (found) {
        m_options = uint32_t(entry->options);
        m_global = entry->global;
        m_hasNamedGroups = entry->hasNamedGroups;
        setHolder(static_cast<CompiledRegExpHolder*>(entry->compiled));
        return;
    }
    const ScanResult scan = scanSource(source, flags == nullptr);
    m_hasNamedGroups = scan.namedGroups;
    if (flags) {
        StringUtf8View letters(flags);
        applyFlagLetters(letters.c_str(), letters.length());
    } else {
        applyFlagLetters(scan.letters, scan.letterCount);
    }
    // Held before compiling, so that a compile cut short by a stack overflow
    // leaves the compiled pattern to the collector.
    setHolder(CompiledRegExpHolder::create(core->gc(), new CompiledRegExp()));
    {
        StringUtf8View pattern(source);
        ThreadToplevelScope guard(toplevel);
        // The result is not looked at, so a pattern that fails to compile is cached like another
        // and not compiled again on the next hit.
        compiled()->compile(pattern.c_str(), size_t(pattern.length()), m_options);
    }
    if (!entry)
        return;
    // Filled only after compile has returned: if a stack overflow jumps out of it, the entry keeps
    // its null source and is never found.
    core->regExpCache().fill(entry, source, flags, m_holder);
    entry->options = int32_t(m_options);
    entry->global = m_global;
    entry->hasNamedGroups = m_hasNamedGroups;
}

// Counts the whole match as group 0, so (a)(b) gives 3. If the capture count cannot be had the
// answer is 1, the whole match alone.
int RegExpPattern::groupCount() const
{
    uint32_t captures = 0;
    if (compiled()->patternInfo(CompiledRegExp::kInfoCaptureCount, &captures) != 0)
        return 1;
    return int(captures) + 1;
}

// A start equal to the length is allowed, for an empty match at the end. Any result not above zero
// counts as no match.
bool RegExpPattern::matchAt(StringIndexedUtf8View& subject, int32_t byteStart, RegExpMatchRecord& record)
{
    if (byteStart < 0 || byteStart > subject.length())
        return false;
    return compiled()->match(subject.c_str(), size_t(subject.length()), size_t(byteStart), 0, record) > 0;
}

bool RegExpPattern::execAt(StringIndexedUtf8View& subject, String* input, int32_t byteStart, RegExpMatch& out,
                           RegExpMatchRecord& record)
{
    if (!matchAt(subject, byteStart, record))
        return false;
    // The record may report fewer pairs than the pattern has groups, so users of out.groups
    // compare with its length before reading a group.
    const int pairs = record.pairCount();
    out.groups.clear();
    out.namedGroups.clear();
    for (int group = 0; group < pairs; ++group) {
        if (!record.took(group)) {
            out.groups.add(undefinedAtom);
            continue;
        }
        String* text = m_core->newStringFromUtf8(subject.c_str() + record.start(group),
                                                 int32_t(record.end(group) - record.start(group)));
        out.groups.add(stringAtom(text));
    }
    if (m_hasNamedGroups && !addNamedGroups(*compiled(), record, out))
        return false;
    out.byteStart = int32_t(record.start(0));
    out.byteLength = int32_t(record.end(0) - record.start(0));
    out.index = subject.indexOfByteOffset(out.byteStart);
    out.input = input;
    return true;
}

bool RegExpPattern::addNamedGroups(const CompiledRegExp& compiled, const RegExpMatchRecord& record, RegExpMatch& out)
{
    uint32_t count = 0;
    uint32_t entrySize = 0;
    const uint8_t* table = nullptr;
    // A failed query leaves the match standing without names; only a group number above
    // kMaxNamedGroup turns it into no match.
    if (compiled.patternInfo(CompiledRegExp::kInfoNameCount, &count) != 0
        || compiled.patternInfo(CompiledRegExp::kInfoNameEntrySize, &entrySize) != 0
        || compiled.patternInfo(CompiledRegExp::kInfoNameTable, &table) != 0)
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = table + size_t(i) * entrySize;
        // Each entry holds the group number, high byte first, then the name with a closing zero:
        // 00 02 'y' 00 names group 2 y.
        const int group = (entry[0] << 8) | entry[1];
        if (group > kMaxNamedGroup)
            return false;
        const char* name = reinterpret_cast<const char*>(entry + 2);
        char* text = nullptr;
        const int32_t length = compiled.substring(record, group, text);
        // A group with no substring gets an empty String here, whereas out.groups has undefined
        // for a group that took no part. The String is made before text is freed.
        String* value = length < 0 ? m_core->newStringLatin1("", 0) : m_core->newStringFromUtf8(text, length);
        CompiledRegExp::freeSubstring(text);
        out.namedGroups.add(stringAtom(m_core->internUtf8(name, int32_t(std::strlen(name)))));
        out.namedGroups.add(stringAtom(value));
    }
    return true;
}

bool RegExpPattern::exec(String* subject, RegExpMatch& out)
{
    if (!subject)
        subject = m_core->newStringLatin1CString("null");
    StringIndexedUtf8View view(subject);
    RegExpMatchRecord record;
    if (!m_global)
        return execAt(view, subject, 0, out, record);
    // A lastIndex equal to the length is still tried, since an empty match may lie there. An index
    // out of range and a failed match both reset it to 0.
    const bool inRange = m_lastIndex >= 0 && m_lastIndex <= subject->length();
    if (!inRange || !execAt(view, subject, view.byteOffsetOf(m_lastIndex), out, record)) {
        m_lastIndex = 0;
        return false;
    }
    m_lastIndex = view.indexOfByteOffset(out.byteStart + out.byteLength);
    return true;
}

int32_t RegExpPattern::search(String* subject)
{
    StringIndexedUtf8View view(subject);
    RegExpMatchRecord record;
    return matchAt(view, 0, record) ? view.indexOfByteOffset(int32_t(record.start(0))) : -1;
}

void RegExpPattern::matchAll(String* subject, AtomList& out)
{
    StringIndexedUtf8View view(subject);
    RegExpMatch match(m_core->gc());
    RegExpMatchRecord record;
    const int32_t saved = m_lastIndex;
    m_lastIndex = 0;
    int32_t position = 0;
    for (;;) {
        if (!execAt(view, subject, view.byteOffsetOf(position), match, record)) {
            m_lastIndex = 0;
            break;
        }
        m_lastIndex = view.indexOfByteOffset(match.byteStart + match.byteLength);
        // An empty match ends the list and is not added; going on would find it again at the same
        // position.
        if (match.byteLength == 0)
            break;
        out.add(match.groups.get(0));
        position = m_lastIndex;
    }
    if (m_lastIndex == saved)
        m_lastIndex = saved + 1;
}

void RegExpPattern::split(String* subject, uint32_t limit, AtomList& out)
{
    if (limit == 0)
        return;
    StringIndexedUtf8View view(subject);
    const char* text = view.c_str();
    const int32_t length = view.length();
    const int groups = groupCount();
    RegExpMatch match(m_core->gc());
    RegExpMatchRecord record;
    auto reachedLimit = [&] { return out.length() >= limit; };
    int32_t position = 0;
    // Splitting "a,b" by /(,)/: the match at 1 gives the piece "a" and the group ",", position
    // moves to 2, no further match is found and the last piece is "b".
    while (execAt(view, subject, position, match, record)) {
        int32_t pieceEnd = match.byteStart;
        int32_t next = match.byteStart + match.byteLength;
        if (match.byteLength == 0) {
            // An empty subject that the pattern matches has no pieces at all,
            // not one empty piece.
            if (length == 0)
                return;
            // Only an empty source splits between characters. Another pattern that matches emptily
            // ends the loop, and the rest becomes one last piece.
            if (!m_source->isEmpty())
                break;
            // For "ab" the pieces end at 1 and 2; at position 2 pieceEnd becomes 3, past the end,
            // so the next test stops the loop and no empty last piece is added.
            pieceEnd = position < length ? position + sequenceLength(text, position, length) : position + 1;
            next = pieceEnd;
        }
        if (next > length) {
            position = next;
            break;
        }
        out.add(stringAtom(m_core->newStringFromUtf8(text + position, pieceEnd - position)));
        // Tested after each add, groups included, so an out that came in empty stops exactly at
        // the limit; limit 0 had to be dealt with at the top.
        if (reachedLimit())
            return;
        for (int group = 1; group < groups; ++group) {
            out.add(group < int(match.groups.length()) ? match.groups.get(group) : undefinedAtom);
            if (reachedLimit())
                return;
        }
        position = next;
    }
    // A stop at the very end still adds the empty last piece ("a,".split(/,/)
    // is "a" and ""); only a stop past the end adds nothing.
    if (position <= length)
        out.add(stringAtom(m_core->newStringFromUtf8(text + position, length - position)));
}

namespace {

// The replacement text with its "$" forms filled in from one match.
void writeSubstituted(StringOutputBuffer& result, const char* replacement, int32_t replacementLength,
                      const char* subject, int32_t subjectLength, const RegExpMatchRecord& match, int groupCount)
{
    const int32_t matchStart = int32_t(match.start(0));
    const int32_t matchEnd = int32_t(match.end(0));
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (int32_t i = 0; i < replacementLength; ++i) {
        const char c = replacement[i];
        if (c != '$' || i + 1 >= replacementLength) {
            result.write(&c, 1);
            continue;
        }
        const char next = replacement[i + 1];
        if (next == '$') {
            result.write("$", 1);
            ++i;
        } else if (next == '&') {
            result.write(subject + matchStart, size_t(matchEnd - matchStart));
            ++i;
        } else if (next == '\'') {
            result.write(subject + matchEnd, size_t(subjectLength - matchEnd));
            ++i;
        } else if (next == '`') {
            result.write(subject, size_t(matchStart));
            ++i;
        } else if (isDigit(next)) {
            int digits = 1;
            int group = next - '0';
            if (i + 2 < replacementLength && isDigit(replacement[i + 2])) {
                // Two digits are read as one number only if the pattern has that group. With two
                // captures (groupCount 3), "$12" is group 1 followed by the character 2.
                const int twoDigits = group * 10 + (replacement[i + 2] - '0');
                if (twoDigits < groupCount) {
                    group = twoDigits;
                    digits = 2;
                }
            }
            // Numbers that name no group, $0 among them, are copied literally; a group that exists
            // but took no part writes nothing.
            if (group < 1 || group >= groupCount) {
                result.write(replacement + i, size_t(digits + 1));
            } else if (group < match.pairCount() && match.took(group)) {
                result.write(subject + match.start(group), match.end(group) - match.start(group));
            }
            i += digits;
        } else {
            // i stays at the dollar sign, so the character after it is written as ordinary text on
            // the next turn.
            result.write(&c, 1);
        }
    }
}

} // namespace

String* RegExpPattern::replace(String* subject, String* replacement)
{
    StringIndexedUtf8View view(subject);
    StringUtf8View replacementText(replacement);
    const char* text = view.c_str();
    const int32_t length = view.length();
    const int groups = groupCount();
    StringOutputBuffer result(m_core->gc());
    RegExpMatchRecord match;
    int32_t position = 0;
    while (position <= length && matchAt(view, position, match)) {
        const int32_t matchStart = int32_t(match.start(0));
        result.write(text + position, size_t(matchStart - position));
        writeSubstituted(result, replacementText.c_str(), replacementText.length(), text, length, match, groups);
        position = int32_t(match.end(0));
        if (!m_global)
            break;
        if (position == matchStart) {
            // At the end a step of 1 only serves to end the loop; before it, the whole character
            // is copied so that none is cut in two.
            const int32_t step = position < length ? sequenceLength(text, position, length) : 1;
            if (position < length)
                result.write(text + position, size_t(step));
            position += step;
        }
    }
    if (position < length)
        result.write(text + position, size_t(length - position));
    return m_core->newStringFromUtf8(result.text(), result.length());
}

namespace {

// The debugger and telemetry heard of the record when it was first raised:
// only the jump to the next outer frame is repeated.
[[noreturn]] void passOn(VmCore* core, ExceptionRecord* record)
{
    if (TryFrame* outer = core->tryFrame())
        outer->throwTo(record);
    core->raiseException(record);
}

} // namespace

// The replacer runs script, which may raise past this frame. Everything else
// the replace holds is collector memory, but the match data is the pattern
// library's, so it is released on that way out too.
String* RegExpPattern::replaceWithFunction(String* subject, RegExpReplacer& replacer)
{
    // Lives outside the setjmp so that it can be reached after a jump. passOn does not return, so
    // the destructor is not reached and release must be called first.
    RegExpMatchRecord record;
    TryFrame frame;
    frame.enter(m_core);
    frame.setKind(TryFrame::kTransparent);
    if (setjmp(frame.jmpbuf()) == 0) {
        String* replaced = replaceEachMatch(subject, replacer, record);
        frame.leave();
        return replaced;
    }
    ExceptionRecord* raised = m_core->currentException();
    frame.resumeInCatch();
    record.release();
    passOn(m_core, raised);
}

String* RegExpPattern::replaceEachMatch(String* subject, RegExpReplacer& replacer, RegExpMatchRecord& record)
{
    StringIndexedUtf8View view(subject);
    const char* text = view.c_str();
    const int32_t length = view.length();
    const int groups = groupCount();
    StringOutputBuffer result(m_core->gc());
    RegExpMatch match(m_core->gc());
    AtomList arguments(m_core->gc(), uint32_t(groups + 2));
    String* empty = m_core->newStringLatin1("", 0);
    int32_t position = 0;
    // No search starts at the end, so an empty subject never reaches the replacer.
    while (position < length && execAt(view, subject, position, match, record)) {
        result.write(text + position, size_t(match.byteStart - position));
        arguments.clear();
        arguments.add(match.groups.get(0));
        for (int group = 1; group < groups; ++group) {
            // Script gets an empty string, not undefined, for a group that took no part or was not
            // reported.
            const bool took = group < int(match.groups.length()) && isStringAtom(match.groups.get(group));
            arguments.add(took ? match.groups.get(group) : stringAtom(empty));
        }
        arguments.add(intAtom(view.indexOfByteOffset(match.byteStart)));
        arguments.add(stringAtom(subject));
        // A null answer drops the match and writes nothing in its place.
        if (String* replaced = replacer.replacementFor(arguments)) {
            StringUtf8View replacedText(replaced);
            result.write(replacedText.c_str(), size_t(replacedText.length()));
        }
        position = match.byteStart + match.byteLength;
        if (!m_global)
            break;
        if (match.byteLength == 0) {
            const int32_t step = sequenceLength(text, position, length);
            if (position < length)
                result.write(text + position, size_t(step));
            position += step;
        }
    }
    if (position < length)
        result.write(text + position, size_t(length - position));
    return m_core->newStringFromUtf8(result.text(), result.length());
}

} // namespace razuvez
