/*
 * Carries out the script string methods by turning script arguments into strings and integer
 * positions, then leaving the character work to String or RegExpPattern. Positions pass through
 * one of three rules: normalizeIndex keeps "before the start" apart as -1, clampFromEnd counts
 * negatives back from the end, and clampToRange raises them to 0. Converting an argument can run
 * script code, so the order of conversions, and whether one happens at all, is part of each
 * method's behaviour. Nothing is kept between calls; a function replacement holds its argument
 * block only for the replace in progress.
 */
#include "vm/core/StringNatives.h"

#include <algorithm>
#include <cmath>

#include "vm/core/AtomList.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/MathUtils.h"
#include "vm/core/RegExpPattern.h"
#include "vm/core/String.h"
#include "vm/core/StringIndexedUtf8View.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace razuvez {

namespace {

// Calls a script function for every match, with the arguments the engine
// gives (the match, its groups, its character index and the subject).
class FunctionReplacer final : public RegExpReplacer {
public:
    FunctionReplacer(VmCore* core, Atom function) : m_core(core), m_function(function) {}

    String* replacementFor(const AtomList& arguments) override
    {
        // The count leaves out the receiver, which takes argv[0]. A pattern with two groups gives
        // five arguments (match, two groups, index, subject) in a block of six atoms.
        const uint32_t argc = arguments.length();
        Atom* argv = argumentSpace(argc);
        argv[0] = undefinedAtom;
        for (uint32_t i = 0; i < argc; ++i)
            argv[i + 1] = arguments.get(i);
        return m_core->convertToString(atomObject(m_function)->call(int32_t(argc), argv));
    }

private:
    // Every match has the same number of arguments; the block is reached
    // from this frame and scanned conservatively, so its values stay alive.
    Atom* argumentSpace(uint32_t argc)
    {
        // The first call sizes the block and later ones reuse it as it is, so a replacer must
        // serve a single pattern.
        if (!m_argv)
            m_argv = static_cast<Atom*>(
                m_core->gc()->allocate(sizeof(Atom) * (argc + 1), TVgc::GC::Zero | TVgc::GC::ContainsPointers));
        return m_argv;
    }

    VmCore* m_core;
    Atom m_function;
    Atom* m_argv = nullptr;
};

} // namespace

int32_t StringNatives::length(const String* s) { return s->length(); }

String* StringNatives::fromCharCode(VmCore* core, int32_t argc, const Atom* argv)
{
    String* result = core->emptyString();
    for (int32_t i = 0; i < argc; ++i) {
        // The conversion keeps the low 16 bits, so 65601 (0x10041) gives the same unit as 65, "A".
        const char16_t unit = char16_t(core->convertToUint32(argv[i]));
        // Units below 256 are appended in 8-bit form, the others in 16-bit form. Without arguments
        // the result is the empty string.
        if (unit < 256) {
            const uint8_t narrow = uint8_t(unit);
            result = result->appendChars(nullptr, &narrow, 1, String::k8);
        } else {
            result = result->appendChars(nullptr, &unit, 1, String::k16);
        }
    }
    return result;
}

// ---- Replace and split ----------------------------------------------------------

Atom StringNatives::replacementFor(VmCore* core, Atom replacement)
{
    // A callable passes through untouched and any other value becomes a string atom, so callers
    // need only isStringAtom to tell the two cases apart.
    if (isObjectAtom(replacement) && atomObject(replacement)->asCallable())
        return replacement;
    return core->convertToString(replacement)->toAtom();
}

String* StringNatives::callReplacement(VmCore* core, Atom function, String* s, String* p, int32_t index)
{
    // The first atom is the receiver, which the count of 3 leaves out. The pattern text can stand
    // for the match because a text search finds exactly those characters.
    Atom argv[4] = {undefinedAtom, p->toAtom(), VmCore::atomFromInt32(index), s->toAtom()};
    return core->convertToString(atomObject(function)->call(3, argv));
}

String* StringNatives::replaceText(VmCore* core, String* s, Atom pattern, Atom replacement)
{
    // Script sees the replacement converted before the search, so its
    // conversion runs even when the pattern is not found.
    const Atom with = replacementFor(core, replacement);
    String* p = core->convertToString(pattern);
    const int32_t index = s->indexOf(p, 0);
    // Without a match s itself is returned and a replacement function is not called.
    if (index < 0)
        return s;
    String* inserted = isStringAtom(with) ? atomString(with) : callReplacement(core, with, s, p, index);
    // Replacing "an" in "banana" with "X" finds index 1 and joins "b", "X" and the rest from index
    // 3, giving "bXana".
    String* result = String::concat(s->substring(0, index), inserted);
    return String::concat(result, s->substring(index + p->length(), s->length()));
}

String* StringNatives::replaceByPattern(VmCore* core, String* s, RegExpPattern& pattern, Atom replacement)
{
    const Atom with = replacementFor(core, replacement);
    if (isStringAtom(with))
        return pattern.replace(s, atomString(with));
    // The replacer lives on this stack frame for the whole replace, which is what keeps its
    // argument block reachable.
    FunctionReplacer replacer(core, with);
    return pattern.replaceWithFunction(s, replacer);
}

// A zero limit and an empty subject answer before the delimiter is looked at.
bool StringNatives::splitTrivially(String* s, uint32_t limit, AtomList& out)
{
    // True means that out is already complete: a zero limit adds nothing, and an empty subject
    // adds itself as the one piece, even when the delimiter is empty too.
    if (limit == 0)
        return true;
    if (!s->isEmpty())
        return false;
    out.add(s->toAtom());
    return true;
}

void StringNatives::splitByPattern(String* s, RegExpPattern& pattern, uint32_t limit, AtomList& out)
{
    if (!splitTrivially(s, limit, out))
        pattern.split(s, limit, out);
}

void StringNatives::splitByText(VmCore* core, String* s, Atom delimiter, uint32_t limit, AtomList& out)
{
    if (splitTrivially(s, limit, out))
        return;
    // Converted only now, so a delimiter's script conversion does not run for a zero limit or an
    // empty subject.
    String* d = core->convertToString(delimiter);
    const int32_t length = s->length();
    // An empty delimiter would never move begin forward in the loop below, so it is handled apart,
    // one unit per piece: "abc" with limit 2 gives "a" and "b".
    if (d->isEmpty()) {
        for (int32_t i = 0; i < length && uint32_t(i) < limit; ++i)
            out.add(s->substrByLength(i, 1)->toAtom());
        return;
    }
    // kNoLimit needs no case of its own: no string has that many pieces.
    // begin is 64-bit because the step past a final delimiter can pass int max.
    uint32_t made = 0;
    // The comparison includes length so that a final delimiter yields a last empty piece. "a,b,"
    // gives "a", then "b", then with begin at 4 an empty piece; begin becomes 5 and the loop ends.
    for (int64_t begin = 0; begin <= length && made < limit; ++made) {
        const int32_t found = s->indexOf(d, int32_t(begin));
        const int32_t end = found < 0 ? length : found;
        out.add(s->substring(int32_t(begin), end)->toAtom());
        // When nothing was found, end is length, and adding the non-empty delimiter's length takes
        // begin past it, which stops the loop.
        begin = int64_t(end) + d->length();
    }
}

// ---- Search -------------------------------------------------------------------

int32_t StringNatives::searchByText(VmCore* core, Toplevel* toplevel, String* s, Atom pattern)
{
    // The text is read as RegExp syntax, so "." stands for a wildcard and not for a dot.
    RegExpPattern regexp(core, toplevel, core->convertToString(pattern), core->emptyString());
    return regexp.search(s);
}

bool StringNatives::matchByText(VmCore* core, Toplevel* toplevel, String* s, Atom pattern, RegExpMatch& out)
{
    RegExpPattern regexp(core, toplevel, core->convertToString(pattern), core->emptyString());
    return regexp.exec(s, out);
}

const String* StringNatives::orNullText(VmCore* core, const String* p)
{
    // Applied in the int forms, which the Number forms go through, so both kinds treat a null
    // search text alike.
    return p ? p : core->coreStrings().nullText();
}

// Results lie between -1 and length, both of which charAt and charCodeAt treat as outside. For
// length 5, -0.5 gives 0, 2.9 gives 2, -3 gives -1 and 1e10 gives 5. The bounds are tested before
// the cast, because casting an infinity or a value beyond int range is undefined.
int32_t StringNatives::normalizeIndex(double x, int32_t length)
{
    if (std::isnan(x))
        return 0;
    if (x <= -1)
        return -1;
    if (x >= length)
        return length;
    return int32_t(x);
}

int32_t StringNatives::indexOfInt(VmCore* core, const String* s, const String* p, int32_t start)
{
    return s->indexOf(orNullText(core, p), start);
}

int32_t StringNatives::indexOf(VmCore* core, const String* s, const String* p, double start)
{
    return indexOfInt(core, s, p, normalizeIndex(start, s->length()));
}

int32_t StringNatives::lastIndexOfInt(VmCore* core, const String* s, const String* p, int32_t start)
{
    // A start before the string cannot match anything, so the search is not begun.
    if (start < 0)
        return -1;
    return s->lastIndexOf(orNullText(core, p), start);
}

int32_t StringNatives::lastIndexOf(VmCore* core, const String* s, const String* p, double start)
{
    // NaN means "from the end" here, while normalizeIndex would turn it into 0 and limit the
    // search to the first position.
    const int32_t from = std::isnan(start) ? s->length() : normalizeIndex(start, s->length());
    return lastIndexOfInt(core, s, p, from);
}

// ---- Single units and comparison -------------------------------------------------

String* StringNatives::charAt(VmCore* core, const String* s, double index)
{
    const int32_t i = normalizeIndex(index, s->length());
    if (i < 0 || i >= s->length())
        return core->emptyString();
    const char16_t unit = s->charCodeAtIndex(i);
    // The core's shared string is used where it has one for the unit; otherwise a new string is
    // made.
    if (String* shared = core->oneCharString(unit))
        return shared;
    return core->newStringFromUtf16(&unit, 1);
}

// The result is a double so that NaN can report an index outside the string.
double StringNatives::charCodeAt(const String* s, double index)
{
    const int32_t i = normalizeIndex(index, s->length());
    if (i < 0 || i >= s->length())
        return std::nan("");
    return s->charCodeAtIndex(i);
}

int32_t StringNatives::localeCompare(VmCore* core, String* s, Atom other)
{
    // Null and undefined both count as absent. Without the context flag they are not converted to
    // text, and the answer depends on s alone: 1 when it is empty, otherwise 0.
    const bool absent = isNull(other) || other == undefinedAtom;
    if (absent && !(core->currentContextFlags()->word() & kCompareNullAsText))
        return s->isEmpty() ? 1 : 0;
    return core->convertToString(other)->compareRange(s);
}

// ---- Substrings -------------------------------------------------------------------
// The int forms stay in integer arithmetic (64 bits, so sums cannot wrap); the
// Number forms truncate first and read NaN as 0.

int32_t StringNatives::clampFromEnd(int64_t x, int32_t length)
{
    // With length 5, -2 becomes 3, -9 becomes 0 and 8 becomes 5.
    if (x < 0)
        return int32_t(std::max<int64_t>(0, x + length));
    return int32_t(std::min<int64_t>(x, length));
}

int32_t StringNatives::clampFromEnd(double x, int32_t length)
{
    // Truncating before the sign test makes -0.5 the start of the string, not a position counted
    // from the end. The cast comes after the clamp, so huge values fit the int.
    x = MathUtils::toIntegerValue(x);
    if (x < 0)
        return int32_t(std::max(0.0, x + length));
    return int32_t(std::min(x, double(length)));
}

int32_t StringNatives::clampToRange(int32_t x, int32_t length) { return std::clamp(x, 0, length); }

int32_t StringNatives::clampToRange(double x, int32_t length)
{
    // Negative positions do not count from the end here: -2 becomes 0.
    return int32_t(std::clamp(MathUtils::toIntegerValue(x), 0.0, double(length)));
}

String* StringNatives::sliceInt(String* s, int32_t start, int32_t end) { return s->slice(start, end); }

String* StringNatives::slice(String* s, double start, double end)
{
    const int32_t from = clampFromEnd(start, s->length());
    const int32_t to = clampFromEnd(end, s->length());
    // An end before the start gives an empty string, with no swap as in substring. For "hello", -3
    // and -1 become 2 and 4, which gives "ll".
    return s->substring(from, std::max(from, to));
}

String* StringNatives::substringBetween(String* s, int32_t from, int32_t to)
{
    // The bounds arrive already clamped, so the swap works on final positions: 3 and -1 on "hello"
    // become 3 and 0, then 0 to 3, "hel".
    if (from > to)
        std::swap(from, to);
    return s->substring(from, to);
}

String* StringNatives::substringInt(String* s, int32_t start, int32_t end)
{
    return substringBetween(s, clampToRange(start, s->length()), clampToRange(end, s->length()));
}

String* StringNatives::substring(String* s, double start, double end)
{
    return substringBetween(s, clampToRange(start, s->length()), clampToRange(end, s->length()));
}

// A count of kToEnd always reaches past the end, so it needs no case of its own.
String* StringNatives::substrInt(String* s, int32_t start, int32_t count)
{
    // The cast picks the 64-bit overload; a plain int would be ambiguous between it and the double
    // one.
    const int32_t from = clampFromEnd(int64_t(start), s->length());
    // The sum is taken in 64 bits because kToEnd plus any positive start exceeds int range. A sum
    // below zero is counted from the end again.
    const int32_t to = clampFromEnd(int64_t(from) + count, s->length());
    // An end before the start becomes a zero count: start 3 and count -1 on "hello" give end 2,
    // hence no units.
    return s->substrByLength(from, std::max(to, from) - from);
}

String* StringNatives::substr(String* s, double start, double count)
{
    const int32_t from = clampFromEnd(start, s->length());
    // Start and count are truncated separately before they are added: 1.9 and 2.9 give 1 and 3,
    // two units, where the raw sum of 4.8 would reach further. A NaN count adds 0 and gives an
    // empty string.
    const int32_t to = clampFromEnd(from + MathUtils::toIntegerValue(count), s->length());
    return s->substrByLength(from, std::max(to, from) - from);
}

String* StringNatives::toLowerCase(String* s) { return s->toLowerCase(); }

String* StringNatives::toUpperCase(String* s) { return s->toUpperCase(); }

} // namespace razuvez
