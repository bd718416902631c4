/*
 * Sorts a script array by ordering indices instead of moving values. run copies the elements once,
 * and comparisons then reach those copies through the indices in m_order, so a script function
 * that alters the array during the sort does not change which values are compared. setComparison
 * or setFields has to come before run; compare then chooses between the script function, named
 * fields and whole values. The array is written only in the last step, and not at all when the
 * answer is 0 or a list of indices.
 */
#include "player/core/legacy/array/ArraySort.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "vm/gc/GC.h"

namespace coreplayer {

namespace {

// The view borrows its units from the string and holds no reference to it.
std::u16string_view unitsOf(CorePlayer& player, ScriptAtom value, bool upper)
{
    StringRep16* text = valueText(player, value);
    if (upper)
        text = text->toUpperCopy(player);
    return {text->chars(), text->length()};
}

} // namespace

ArraySort::ArraySort(CorePlayer& player, ScriptObject* array, uint32_t options)
    : m_player(player), m_array(array), m_options(options)
{
}

ArraySort::~ArraySort()
{
    // m_values stays null when the array was empty or too long; nothing was pushed then, so there
    // is no mark to pop.
    if (m_values)
        m_player.gc()->stackAllocPop(m_valuesMark);
}

void ArraySort::setFields(std::vector<Field> fields, bool perFieldDescending)
{
    m_isSortOn = true;
    m_fields = std::move(fields);
    m_perFieldDescending = perFieldDescending;
}

int32_t ArraySort::compareValues(CorePlayer& player, ScriptAtom a, ScriptAtom b, uint32_t options)
{
    int32_t result = 0;
    // One side that is not numeric sends the pair to the text comparison even with NUMERIC set. 10
    // against 9 gives 1 here, but -8 as text ('1' - '9'). NaN is neither above nor below and gives
    // 0.
    if ((options & kNumeric) && a.isNumeric() && b.isNumeric()) {
        const double x = a.toNumber(player);
        const double y = b.toNumber(player);
        result = x > y ? 1 : x < y ? -1 : 0;
    } else {
        const bool upper = options & kCaseInsensitive;
        const std::u16string_view left = unitsOf(player, a, upper);
        const std::u16string_view right = unitsOf(player, b, upper);
        const size_t common = std::min(left.size(), right.size());
        size_t i = 0;
        while (i < common && left[i] == right[i])
            ++i;
        // A missing unit counts as 0, as the end of a text.
        const int32_t l = i < left.size() ? left[i] : 0;
        const int32_t r = i < right.size() ? right[i] : 0;
        // "ab" against "abc" gives 0 - 99 = -99, so the shorter text comes first.
        result = l - r;
    }
    return (options & kDescending) ? -result : result;
}

uint32_t ArraySort::fieldOptions(const Field& field) const
{
    // Without separate bits DESCENDING belongs to the whole call and run reverses the order once;
    // a comparison that honoured it too would cancel that out.
    return m_perFieldDescending ? field.options : field.options & ~uint32_t(kDescending);
}

int32_t ArraySort::compareFields(ScriptAtom a, ScriptAtom b)
{
    ScriptObject* left = a.seen().asObject();
    ScriptObject* right = b.seen().asObject();
    // Unless both values are objects there are no fields to look up, so the values themselves are
    // compared.
    if (!left || !right)
        return compareValues(m_player, a, b, m_fields.empty() ? m_options : fieldOptions(m_fields.front()));
    for (const Field& field : m_fields) {
        ScriptVariable* x = left->findVariableByMovie(field.name);
        ScriptVariable* y = right->findVariableByMovie(field.name);
        // A field absent on both sides decides nothing; one absent on a single side compares as
        // undefined.
        if (!x && !y)
            continue;
        const int32_t result = compareValues(m_player, x ? x->value : ScriptAtom::undefined(),
                                             y ? y->value : ScriptAtom::undefined(), fieldOptions(field));
        if (result != 0)
            return result;
    }
    return 0;
}

int32_t ArraySort::compareBuiltIn(uint32_t a, uint32_t b)
{
    // a and b index m_values; they are not positions in m_order. The unique check calls this
    // directly, so its notion of equal ignores a script function.
    if (m_isSortOn)
        return compareFields(m_values[a], m_values[b]);
    return compareValues(m_player, m_values[a], m_values[b], m_options);
}

int32_t ArraySort::compare(uint32_t a, uint32_t b)
{
    if (!m_function)
        return compareBuiltIn(a, b);
    ScriptAtom arguments[2] = {m_values[a], m_values[b]};
    const double answer = m_function->call(ScriptAtom::undefined(), arguments, 2, false).toNumber(m_player);
    // Reduced to a sign, since plain conversion to an integer would turn an answer of 0.5 into 0.
    // NaN counts as equal.
    return answer > 0 ? 1 : answer < 0 ? -1 : 0;
}

void ArraySort::choosePivot(int32_t first, int32_t last)
{
    const int32_t middle = first + (last - first) / 2;
    uint32_t* order = m_order.data();
    // Orders first, middle and last, then moves the median to first.
    if (compare(order[middle], order[first]) < 0)
        std::swap(order[middle], order[first]);
    if (compare(order[last], order[middle]) < 0) {
        std::swap(order[last], order[middle]);
        if (compare(order[middle], order[first]) < 0)
            std::swap(order[middle], order[first]);
    }
    // Values 7, 1, 5 become 1, 7, 5, then 1, 5, 7; this swap gives 5, 1, 7, with the pivot in
    // front where partition reads it.
    std::swap(order[first], order[middle]);
}

int32_t ArraySort::partition(int32_t first, int32_t last)
{
    choosePivot(first, last);
    uint32_t* order = m_order.data();
    const uint32_t pivot = order[first];
    int32_t i = first + 1;
    int32_t index = last;
    for (;;) {
        // Bounded by index, as the scan below is by first, so contradictory answers from a script
        // function cannot lead either out of the range.
        while (i < index && compare(pivot, order[i]) > 0)
            ++i;
        int32_t j = index;
        while (j > first && compare(pivot, order[j]) <= 0)
            --j;
        index = j;
        if (i >= index) {
            // The scans have met: entries after index are not below the pivot, those before it
            // are, so this swap puts the pivot in its final place. For 5, 1, 7 index ends at 1 and
            // the result is 1, 5, 7.
            std::swap(order[first], order[index]);
            return index;
        }
        std::swap(order[i], order[index]);
    }
}

void ArraySort::quicksort(int32_t first, int32_t last)
{
    // An empty array arrives as (0, -1) and ends here.
    while (first < last) {
        if (last == first + 1) {
            if (compare(m_order[size_t(first)], m_order[size_t(last)]) > 0)
                std::swap(m_order[size_t(first)], m_order[size_t(last)]);
            return;
        }
        const int32_t split = partition(first, last);
        if (split - first < last - split) {
            quicksort(first, split - 1);
            first = split + 1;
        } else {
            quicksort(split + 1, last);
            last = split - 1;
        }
    }
}

ScriptAtom ArraySort::run()
{
    const int32_t length = m_array->getLength();
    if (length < 0 || int64_t(length) > kMaxElements)
        return ScriptAtom::undefined();
    // Keeps the caller's bits for the steps after the sort, as the comparisons read m_options.
    const uint32_t callOptions = m_options;
    // DESCENDING at call level reverses the sorted order at the end.
    m_options &= ~uint32_t(kDescending);
    m_order.resize(size_t(length));
    if (length > 0)
        m_values = static_cast<ScriptAtom*>(m_player.gc()->stackAllocPush(size_t(length) * sizeof(ScriptAtom), m_valuesMark));
    for (int32_t i = 0; i < length; ++i) {
        m_values[i] = m_array->getAt(i);
        m_order[size_t(i)] = uint32_t(i);
    }
    quicksort(0, length - 1);
    if (callOptions & kDescending)
        std::reverse(m_order.begin(), m_order.end());
    // Only neighbours in the sorted order are compared. A match answers 0 before the array is
    // written, even if indices were asked for.
    if (callOptions & kUniqueSort) {
        for (size_t i = 1; i < m_order.size(); ++i)
            if (compareBuiltIn(m_order[i - 1], m_order[i]) == 0)
                return ScriptAtom::fromInt(0);
    }
    if (callOptions & kReturnIndexedArray) {
        // For [30, 10, 20] sorted by number the answer is [1, 2, 0].
        const ScriptAtom indices = ScriptAtom::newArray(m_player);
        for (const uint32_t index : m_order)
            indices.asObject()->push(ScriptAtom::fromInt(int32_t(index), m_player), 0);
        return indices;
    }
    // Reads from the copies, as an earlier store may have overwritten the slot a value came from.
    // With m_order 0, 2, 1 only slots 1 and 2 are written.
    for (size_t i = 0; i < m_order.size(); ++i)
        if (m_order[i] != i)
            m_array->setAt(int32_t(i), m_values[m_order[i]]);
    return ScriptAtom::fromObject(m_array);
}

} // namespace coreplayer
