/*
 * Runs the String methods on a text taken from the receiver: a String object gives the text in its
 * native data, any other value is converted. The constructor and fromCharCode do not need that
 * text, so they are handled before it is fetched. The other methods share one body and a view of
 * its units, and the cutting and splitting methods build new strings from parts of that view. The
 * movie's version, with 6 as the dividing line, decides how new strings are flagged and how
 * several edge cases come out.
 */
#include "player/core/legacy/string/StringNatives.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

constexpr uint32_t kDontEnumDontDelete = 3;

// The version of the call's movie comes first; the player's current version counts only for a call
// without a movie.
int32_t versionOf(const NativeCallInfo& call)
{
    return call.movie ? call.movie->swfVersion() : call.player->currentSwfVersion();
}

// An explicit undefined counts as absent, so a start position passed as undefined falls back to
// its default.
bool hasArgument(const NativeCallInfo& call, int32_t index)
{
    return call.argc > index && !call.args[index].isUndefined();
}

// The string a String object holds, or the text of any other value.
StringRep16* stringOf(CorePlayer& player, ScriptAtom value)
{
    // The kind is tested before the cast because the native data is an untyped pointer, and only
    // the kind tells that it is a string.
    ScriptObject* object = value.seen().asObject();
    if (object && object->kind() == StringNatives::kStringKind && object->nativeData())
        return static_cast<StringRep16*>(object->nativeData());
    return valueText(player, value);
}

ScriptAtom newString(const NativeCallInfo& call, std::u16string_view units)
{
    return ScriptAtom::fromString(StringRep16::create(call.player->gc(), units.data(), uint32_t(units.size()),
                                                      versionOf(call) < 6));
}

// [a, b) of s; empty unless 0 <= a < n, a != b and n > 0.
ScriptAtom substringOf(const NativeCallInfo& call, std::u16string_view s, int32_t a, int32_t b)
{
    const int32_t n = int32_t(s.size());
    if (a < 0 || a >= n || a == b || n == 0 || b - a <= 0)
        return newString(call, {});
    // Only the end is clamped here: for "abc" with a = 1 and b = 9 the count is 3 - 1 = 2, giving
    // "bc".
    return newString(call, s.substr(size_t(a), size_t(std::min(b, n) - a)));
}

// Turns a position that may count from the end into one between 0 and n. With n = 5, -2 gives 3,
// -9 gives 0 and 8 gives 5.
int32_t fromEnd(int32_t value, int32_t n)
{
    return value < 0 ? std::max(value + n, 0) : std::min(value, n);
}

void construct(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    StringRep16* text = call->argc > 0 ? valueText(player, call->args[0]) : player.emptyString();
    // Called without new this is a plain conversion: it returns the text and changes no object.
    if (!call->isConstruct) {
        call->result = ScriptAtom::fromString(text);
        return;
    }
    ScriptObject* self = call->thisValue.asObject();
    if (!self || self->kind() == ScriptObject::kSharedObjectDataKind)
        return;
    // An object that already carries native data of another kind is left alone, since changing its
    // kind would make later calls read that data as a string. A String object may be constructed
    // again and then takes the new text.
    if (!self->lacksNativeData() && self->kind() != StringNatives::kStringKind)
        return;
    self->setNativeData(text);
    self->setKind(StringNatives::kStringKind);
    // The length is stored as an ordinary variable, so it has to be set together with the native
    // text to agree with it.
    self->setVariable(player.internAtom("length"), ScriptAtom::fromInt(int32_t(text->length()), player),
                      kDontEnumDontDelete);
}

ScriptAtom charCodeAt(const NativeCallInfo& call, StringRep16* body)
{
    CorePlayer& player = *call.player;
    const int32_t i = call.argc > 0 ? valueInteger(player, call.args[0]) : 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An empty text answers NaN from version 6 on and 0 before. A negative index skips this test
    // and the next two, and ends at the NaN below.
    if (body->isEmpty() && i >= 0)
        return versionOf(call) >= 6 ? ScriptAtom::fromDouble(player, nan) : ScriptAtom::fromInt(0);
    if (i >= 0 && uint32_t(i) < body->length())
        return ScriptAtom::fromInt(body->chars()[i]);
    // Past the end, the string's own legacy flag decides between 0 and NaN, not the version of the
    // call.
    if (i >= 0 && body->isLegacy())
        return ScriptAtom::fromInt(0);
    return ScriptAtom::fromDouble(player, nan);
}

ScriptAtom indexOf(const NativeCallInfo& call, std::u16string_view s, bool last)
{
    CorePlayer& player = *call.player;
    StringRep16* searched = valueText(player, call.args[0]);
    const std::u16string_view search(searched->chars(), searched->length());
    // The last position at which the search text still fits: 5 units searched for 2 give 3. It is
    // negative when the search text is the longer one, so neither loop runs and the answer is -1.
    const int32_t d = int32_t(s.size()) - int32_t(search.size());
    auto matches = [&](int32_t p) {
        return p >= int32_t(s.size()) ? search.empty() : s.compare(size_t(p), search.size(), search) == 0;
    };
    if (!last) {
        const int32_t from = std::max(hasArgument(call, 1) ? valueInteger(player, call.args[1]) : 0, 0);
        for (int32_t p = from; p <= d; ++p)
            if (matches(p))
                return ScriptAtom::fromInt(p, player);
        return ScriptAtom::fromInt(-1);
    }
    // The backward search starts at the smaller of the given position and d; a negative position
    // leaves nothing to try and gives -1.
    const int32_t from = hasArgument(call, 1) ? valueInteger(player, call.args[1]) : d;
    for (int32_t p = std::min(d, from); p >= 0; --p)
        if (matches(p))
            return ScriptAtom::fromInt(p, player);
    return ScriptAtom::fromInt(-1);
}

// Reduces slice, substr and substring to one range [start, end) for substringOf. Until the switch,
// the second value is a length for substr and a position for the other two.
ScriptAtom cut(const NativeCallInfo& call, std::u16string_view s)
{
    CorePlayer& player = *call.player;
    const int32_t n = int32_t(s.size());
    int32_t start = valueInteger(player, call.args[0]);
    int32_t end = hasArgument(call, 1) ? valueInteger(player, call.args[1]) : n;
    switch (call.methodIndex) {
    case StringNatives::kSubstr:
        start = start < 0 ? std::max(start + n, 0) : start;
        // The length becomes an end position and the slice rules finish the work: substr(-4, 2) on
        // "abcdef" gives start 2, end 4 and "cd". The sum is made in 64 bits because a large
        // length added to start could overflow 32.
        end = int32_t(std::clamp<int64_t>(int64_t(start) + end, INT32_MIN, INT32_MAX));
        [[fallthrough]];
    case StringNatives::kSlice:
        start = fromEnd(start, n);
        end = std::max(fromEnd(end, n), start);
        break;
    default:
        end = std::clamp(end, 0, n);
        start = std::max(start, 0);
        // This must come before the swap: on six units substring(9, 2) is empty, while
        // substring(4, 1) is swapped to the range 1 to 4.
        if (start >= n)
            start = end = 0;
        if (end < start)
            std::swap(start, end);
        break;
    }
    return substringOf(call, s, start, end);
}

ScriptAtom split(const NativeCallInfo& call, std::u16string_view s)
{
    CorePlayer& player = *call.player;
    const ScriptAtom result = ScriptAtom::newArray(player);
    ScriptObject* array = result.asObject();
    const bool separated = hasArgument(call, 0);
    StringRep16* separatorText = separated ? valueText(player, call.args[0]) : nullptr;
    const std::u16string_view separator =
        separatorText ? std::u16string_view(separatorText->chars(), separatorText->length()) : std::u16string_view(u",");
    const int32_t limit = hasArgument(call, 1) ? valueInteger(player, call.args[1]) : INT32_MAX;
    auto add = [&](std::u16string_view piece) {
        // The limit is tested before each piece is added, so a limit of 0 or less gives an empty
        // array.
        if (array->getLength() >= limit)
            return false;
        array->push(newString(call, piece), 0);
        return true;
    };
    // Without a movie the newer rules apply, even if the player's version is below 6.
    const bool legacy = call.movie && versionOf(call) < 6;
    if (legacy) {
        if (separated && separator.empty()) {
            add(s);
            return result;
        }
        // Under the older rules only a separator of exactly one unit splits. A missing one has
        // become ",", so split() cuts "a,b" in two here, while the newer rules return it whole.
        if (separator.size() != 1) {
            add(s);
            return result;
        }
    } else {
        if (s.empty()) {
            // An empty text split by an empty separator gives an empty array; with any other
            // separator, or none, it gives one empty piece.
            if (!(separated && separator.empty()))
                add(s);
            return result;
        }
        if (!separated) {
            add(s);
            return result;
        }
        // The empty separator must be dealt with before the search loop, where it would be found
        // at begin each time and the loop would never advance by itself.
        if (separator.empty()) {
            for (size_t i = 0; i < s.size(); ++i)
                if (!add(s.substr(i, 1)))
                    break;
            return result;
        }
    }
    size_t begin = 0;
    for (size_t at = s.find(separator); at != std::u16string_view::npos; at = s.find(separator, begin)) {
        if (!add(s.substr(begin, at - begin)))
            return result;
        begin = at + separator.size();
    }
    // What follows the last separator is a piece too, even when empty: "a," gives "a" and "".
    add(s.substr(begin));
    return result;
}

ScriptAtom fromCharCode(const NativeCallInfo& call)
{
    std::u16string units;
    const bool bytes = versionOf(call) < 6;
    for (int32_t i = 0; i < call.argc; ++i) {
        // The value is cut to 16 bits first, so 65601 gives 65, "A".
        const char16_t unit = char16_t(valueInteger(*call.player, call.args[i]));
        if (!bytes || unit < 256) {
            units += unit;
        } else {
            // Before version 6 a double-byte character is held as two units, high byte first:
            // 0x8140 becomes 0x81 and 0x40.
            units += char16_t(unit >> 8);
            units += char16_t(unit & 0xff);
        }
    }
    return newString(call, units);
}

} // namespace

void StringNatives::dispatch(NativeCallInfo* call)
{
    if (call->methodIndex == kConstructor) {
        construct(call);
        return;
    }
    if (call->methodIndex == kFromCharCode) {
        call->result = fromCharCode(*call);
        return;
    }
    CorePlayer& player = *call->player;
    ScriptObject* self = call->thisValue.seen().asObject();
    // Only toString insists on a String object when the receiver is an object; the other methods
    // take the text of whatever they are called on.
    if (call->methodIndex == kToString && self && self->kind() != kStringKind)
        return;
    StringRep16* body = stringOf(player, call->thisValue);
    const std::u16string_view s(body->chars(), body->length());
    switch (call->methodIndex) {
    case kValueOf:
    case kToString: call->result = ScriptAtom::fromString(body); break;
    case kToUpperCase: call->result = ScriptAtom::fromString(body->toUpperCopy(player)); break;
    case kToLowerCase: call->result = ScriptAtom::fromString(body->toLowerCopy(player)); break;
    case kCharAt: {
        const int32_t i = call->argc > 0 ? valueInteger(player, call->args[0]) : 0;
        // An index out of range yields the empty string through substringOf, not undefined.
        call->result = substringOf(*call, s, i, i + 1);
        break;
    }
    case kCharCodeAt: call->result = charCodeAt(*call, body); break;
    case kConcat: {
        std::u16string out(s);
        for (int32_t i = 0; i < call->argc; ++i) {
            StringRep16* text = valueText(player, call->args[i]);
            out.append(text->chars(), text->length());
        }
        call->result = newString(*call, out);
        break;
    }
    case kIndexOf:
    case kLastIndexOf:
        if (call->argc > 0)
            call->result = indexOf(*call, s, call->methodIndex == kLastIndexOf);
        break;
    case kSlice:
    case kSubstring:
    case kSubstr:
        if (call->argc > 0)
            call->result = cut(*call, s);
        break;
    case kSplit: call->result = split(*call, s); break;
    default: break;
    }
}

} // namespace coreplayer
