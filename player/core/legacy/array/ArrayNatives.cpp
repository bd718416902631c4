/*
 * Runs the built-in methods of the older engine's arrays for a script call. dispatch picks the
 * operation by method index, reads the arguments from the call record and leaves the answer in its
 * result; an operation that returns early leaves that result as it found it. Slicing,
 * concatenation and splicing build new arrays through one copying helper, while sorting is handed
 * to an ArraySort set up from the script's arguments. Splice and reverse take counted copies
 * before they overwrite slots, since a slot may hold a value's last reference.
 */
#include "player/core/legacy/array/ArrayNatives.h"

#include <algorithm>
#include <string>
#include <vector>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/legacy/array/ArraySort.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerNames.h"
#include "player/core/util/StringRep16.h"

namespace coreplayer {

namespace {

// Goes by the object's kind, which construct sets, so an ordinary object with numbered members
// does not count as an array.
bool isArray(ScriptAtom value)
{
    ScriptObject* object = value.seen().asObject();
    return object && object->kind() == ScriptObject::kArrayKind;
}

// A slice bound: negative from the end (at least 0), positive at most n.
int32_t boundOf(CorePlayer& player, ScriptAtom value, int32_t n)
{
    // With n = 5, -2 gives 3, -9 gives 0 and 9 gives 5, so the result lies in 0 to n.
    const int32_t x = valueInteger(player, value);
    return x < 0 ? std::max(x + n, 0) : std::min(x, n);
}

// Copies the elements from "from" up to but not including "to"; an empty or inverted range gives
// an empty array.
ScriptAtom newArrayOf(CorePlayer& player, ScriptObject* source, int32_t from, int32_t to)
{
    const ScriptAtom result = ScriptAtom::newArray(player);
    for (int32_t i = from; i < to; ++i)
        result.asObject()->push(source->getAt(i), 0);
    return result;
}

void construct(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    ScriptObject* array = nullptr;
    // As a constructor it turns the object already made into an array, provided that object has no
    // native data yet; otherwise nothing changes. Called as a plain function it makes a new array.
    if (call->isConstruct) {
        array = call->thisValue.asObject();
        if (!array || !array->lacksNativeData())
            return;
        array->setKind(ScriptObject::kArrayKind);
        call->result = call->thisValue;
    } else {
        call->result = ScriptAtom::newArray(player);
        array = call->result.asObject();
    }
    // A single numeric argument is a length, not an element: Array(3) gets length 3, while
    // Array(3, 4) holds two elements.
    if (call->argc == 1 && call->args[0].isNumeric()) {
        array->setLength(valueInteger(player, call->args[0]), true);
        return;
    }
    for (int32_t i = 0; i < call->argc; ++i)
        array->push(call->args[i], 0);
    if (call->argc == 0)
        array->setLength(0, true);
}

ScriptAtom joined(CorePlayer& player, ScriptObject* array, StringRep16* separator)
{
    std::u16string out;
    const int32_t n = array->getLength();
    for (int32_t i = 0; i < n; ++i) {
        // The separator goes before each element but the first, so an empty array gives an empty
        // text.
        if (i)
            out.append(separator->chars(), separator->length());
        StringRep16* text = valueText(player, array->getAt(i));
        out.append(text->chars(), text->length());
    }
    return ScriptAtom::fromString(
        StringRep16::create(player.gc(), out.data(), uint32_t(out.size()), player.currentSwfVersion() < 6));
}

void splice(NativeCallInfo* call, ScriptObject* array)
{
    CorePlayer& player = *call->player;
    if (call->argc == 0 || call->args[0].isUndefined())
        return;
    const int32_t n = array->getLength();
    const int32_t start = boundOf(player, call->args[0], n);
    // Both numbers are brought into range before anything moves: start lies in 0 to n, count in 0
    // to n - start. With no count the removal runs to the end; an undefined or negative one leaves
    // the array untouched.
    int32_t count = n - start;
    if (call->argc > 1) {
        if (call->args[1].isUndefined())
            return;
        count = valueInteger(player, call->args[1]);
        if (count < 0)
            return;
        count = std::min(count, n - start);
    }
    // Counted copies: emptying the array must not let them go.
    std::vector<ScriptAtom> kept;
    // The slot enters the list as undefined and is assigned in place, so the count belongs to the
    // list's own slot until clear gives it back below.
    auto keep = [&kept](ScriptAtom value) {
        kept.push_back(ScriptAtom::undefined());
        kept.back().assign(value);
    };
    // kept collects the new content in order: head, inserted arguments, tail. For [a, b, c, d, e]
    // and splice(1, 2, x), start is 1 and count 2, so kept is a, x, d, e and the removed part b,
    // c.
    for (int32_t i = 0; i < start; ++i)
        keep(array->getAt(i));
    for (int32_t i = 2; i < call->argc; ++i)
        keep(call->args[i]);
    for (int32_t i = start + count; i < n; ++i)
        keep(array->getAt(i));
    // Built before the array is emptied, because it reads the removed elements from there.
    const ScriptAtom removed = newArrayOf(player, array, start, start + count);
    array->setLength(0, true);
    for (ScriptAtom& value : kept) {
        array->push(value, 0);
        value.clear();
    }
    call->result = removed;
}

void sort(NativeCallInfo* call, ScriptObject* array)
{
    CorePlayer& player = *call->player;
    if (call->argc == 0) {
        call->result = ArraySort(player, array, 0).run();
        return;
    }
    // An object as first argument is taken as the comparison, a number as option bits. Anything
    // else returns without sorting.
    ScriptObject* function = call->args[0].seen().asObject();
    if (!function && !call->args[0].isNumeric())
        return;
    uint32_t options = function ? 0 : uint32_t(valueInteger(player, call->args[0]));
    // A numeric second argument replaces options given by the first; the two are not combined.
    if (call->argc > 1 && call->args[1].isNumeric())
        options = uint32_t(valueInteger(player, call->args[1]));
    ArraySort sorter(player, array, options);
    sorter.setComparison(function);
    call->result = sorter.run();
}

void sortOn(NativeCallInfo* call, ScriptObject* array)
{
    CorePlayer& player = *call->player;
    if (call->argc == 0)
        return;
    const ScriptAtom names = call->args[0].seen();
    const ScriptAtom second = call->argc > 1 ? call->args[1].seen() : ScriptAtom::undefined();
    uint32_t options = second.isNumeric() ? uint32_t(valueInteger(player, second)) : 0;
    std::vector<ArraySort::Field> fields;
    bool perField = false;
    if (isArray(names)) {
        ScriptObject* list = names.asObject();
        const int32_t count = list->getLength();
        // Separate bits per field count only when the second argument is an array as long as the
        // list of names. With another length each field sorts with options 0.
        ScriptObject* bits = isArray(second) && second.asObject()->getLength() == count ? second.asObject() : nullptr;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t own = bits ? uint32_t(valueInteger(player, bits->getAt(i))) : options;
            fields.push_back({player.names().nameAtomOf(ScriptAtom::fromString(valueText(player, list->getAt(i)))), own});
        }
        if (bits) {
            perField = true;
            // The first field's bits also serve the whole call, so they decide on a unique sort or
            // an index result. DESCENDING is taken out because each field applies its own in the
            // comparison; left in, run would reverse the finished order as well. Bits 18 and 16
            // for two fields give call options 16.
            options = count ? fields.front().options & ~uint32_t(ArraySort::kDescending) : 0;
        } else if (isArray(second)) {
            options = 0;
            for (ArraySort::Field& field : fields)
                field.options = 0;
        }
    } else if (!names.asObject()) {
        fields.push_back({player.names().nameAtomOf(ScriptAtom::fromString(valueText(player, names))), options});
    }
    ArraySort sorter(player, array, options);
    sorter.setFields(std::move(fields), perField);
    call->result = sorter.run();
}

void reverse(ScriptObject* array)
{
    const int32_t n = array->getLength();
    // Swaps pairs from the ends inward; with n = 5 it runs for i = 0 and 1 and leaves the middle
    // element.
    for (int32_t i = 0; i < n - 1 - i; ++i) {
        ScriptAtom low = ScriptAtom::undefined();
        // Holds a count on the low value, whose slot the next store overwrites.
        low.assign(array->getAt(i));
        array->setAt(i, array->getAt(n - 1 - i));
        array->setAt(n - 1 - i, low);
        low.clear();
    }
}

} // namespace

void ArrayNatives::dispatch(NativeCallInfo* call)
{
    // Comes before the receiver check, as a plain conversion call needs no receiver object.
    if (call->methodIndex == kConstructor) {
        construct(call);
        return;
    }
    // An object of another kind gets through too; isArray is asked only about arguments.
    ScriptObject* array = call->thisValue.seen().asObject();
    if (!array)
        return;
    CorePlayer& player = *call->player;
    switch (call->methodIndex) {
    case kPush:
        for (int32_t i = 0; i < call->argc; ++i)
            array->push(call->args[i], 0);
        call->result = ScriptAtom::fromInt(array->getLength(), player);
        break;
    case kPop:
        if (array->getLength() > 0)
            call->result = array->pop();
        break;
    case kConcat: {
        call->result = newArrayOf(player, array, 0, array->getLength());
        // Array arguments are opened one level: [0] with 1 and [2, [3]] gives [0, 1, 2, [3]].
        for (int32_t i = 0; i < call->argc; ++i) {
            if (!isArray(call->args[i])) {
                call->result.asObject()->push(call->args[i], 0);
                continue;
            }
            ScriptObject* other = call->args[i].seen().asObject();
            for (int32_t j = 0, n = other->getLength(); j < n; ++j)
                call->result.asObject()->push(other->getAt(j), 0);
        }
        break;
    }
    case kShift:
        if (array->getLength() > 0) {
            // Read first, because the shift drops element 0.
            call->result = array->getAt(0);
            array->shiftElements(-1);
        }
        break;
    case kUnshift:
        if (call->argc > 0) {
            // Makes room for all arguments at once, so they keep their order: unshift(1, 2) on [3]
            // gives [1, 2, 3].
            array->shiftElements(call->argc);
            for (int32_t i = 0; i < call->argc; ++i)
                array->setAt(i, call->args[i]);
        }
        call->result = ScriptAtom::fromInt(array->getLength(), player);
        break;
    case kSlice: {
        const int32_t n = array->getLength();
        const int32_t start = call->argc > 0 && !call->args[0].isUndefined() ? boundOf(player, call->args[0], n) : 0;
        int32_t end = call->argc > 1 && !call->args[1].isUndefined() ? boundOf(player, call->args[1], n) : n;
        // Makes slice(3, 1) an empty range at 3.
        end = std::max(end, start);
        call->result = newArrayOf(player, array, start, end);
        break;
    }
    case kJoin:
    case kToString: {
        // toString ignores its arguments and uses the comma, as join does without any.
        const bool separated = call->methodIndex == kJoin && call->argc > 0;
        StringRep16* separator = separated ? valueText(player, call->args[0]) : valueText(player, player.internAtom(","));
        call->result = joined(player, array, separator);
        break;
    }
    case kSplice: splice(call, array); break;
    case kSort: sort(call, array); break;
    case kReverse:
        reverse(array);
        call->result = call->thisValue;
        break;
    case kSortOn: sortOn(call, array); break;
    default: break;
    }
}

} // namespace coreplayer
