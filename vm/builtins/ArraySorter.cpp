/*
 * Sorts the indexed elements of an object for two entry points, one taking a comparison function
 * or option bits, the other field names. Each picks a comparison and builds a sorter whose
 * constructor does the whole run, so the answer is ready once the object exists. The run copies
 * elements and keys into lists, moves undefined values and holes to the tail, and quicksorts an
 * array of positions instead of the elements. Keys are laid out by position after that move and
 * travel with every swap. The sorter writes to the sorted object in the last step alone, so a
 * unique or indexed sort returns before any element is stored.
 */
#include "vm/builtins/ArraySorter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "vm/abc/Binding.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MathUtils.h"
#include "vm/core/Multiname.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

constexpr int32_t kErrOutOfMemory = 1000;
// The value list holds one entry per element; longer objects would pass
// its limit.
constexpr uint32_t kLongestValueList = TVgc::ListImpl<Atom, AtomListHelper>::kMaxLength;
// Pairs of the quicksort's own stack: the larger part is pushed, so
// 1 + log2(2^32) pairs always suffice.
constexpr int kQuickSortStack = 33;

// NaN gives 0 here, as both comparisons are false.
int32_t signOf(double d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }
// Takes the difference in 64 bits and returns its sign; narrowing a value such as 2^32 to int32_t
// would give 0.
int32_t signOf(int64_t d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

VmObject* objectOrNull(Atom value) { return isObjectAtom(value) ? atomObject(value) : nullptr; }

// Code-unit order, a proper prefix first: String::compareRange's answer,
// with a loop per pair of widths.
template <typename A, typename B>
int32_t compareUnits(const A* a, int32_t aLength, const B* b, int32_t bLength)
{
    const int32_t shorter = std::min(aLength, bLength);
    for (int32_t i = 0; i < shorter; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    // All shared units were equal, so the lengths decide: "ab" against "abc" gives -1.
    return aLength == bLength ? 0 : aLength < bLength ? -1 : 1;
}

int32_t compareTexts(const String* a, const String* b)
{
    if (a == b)
        return 0;
    const int32_t aLength = a->length();
    const int32_t bLength = b->length();
    if (a->width() == String::k8) {
        if (b->width() == String::k8) {
            // memcmp compares unsigned bytes, which is code-unit order for 8-bit strings. It
            // promises no more than a sign, so the result is brought to -1 or 1 like the other
            // paths.
            const int32_t order = std::memcmp(a->chars8(), b->chars8(), size_t(std::min(aLength, bLength)));
            return order != 0 ? (order < 0 ? -1 : 1) : aLength == bLength ? 0 : aLength < bLength ? -1 : 1;
        }
        return compareUnits(a->chars8(), aLength, b->chars16(), bLength);
    }
    if (b->width() == String::k8)
        return compareUnits(a->chars16(), aLength, b->chars8(), bLength);
    return compareUnits(a->chars16(), aLength, b->chars16(), bLength);
}

// NaN sorts after every number.
int32_t compareNumberValues(double x, double y)
{
    const double d = x - y;
    if (!std::isnan(d))
        return signOf(d);
    // With a NaN on either side the difference is NaN: NaN against 3 gives 1, 3 against NaN gives
    // -1, and two NaNs give 0.
    if (!std::isnan(y))
        return 1;
    return std::isnan(x) ? 0 : -1;
}

[[noreturn]] void throwCoercion(Toplevel* toplevel, Atom value, const char* typeName)
{
    VmCore* core = toplevel->core();
    toplevel->throwTypeErrorArgs(kErrTypeCoercion, core->describeAtom(value), core->internCString(typeName));
}

uint32_t numericOptions(Toplevel* toplevel, Atom value)
{
    // Only number atoms pass; a string of digits throws here, whereas sortOn converts its options.
    if (!isNumberAtom(value))
        throwCoercion(toplevel, value, "Number");
    return toplevel->core()->convertToUint32(value);
}

ArraySorter::Compare functionCompare(uint16_t compatibility)
{
    // With the bit set, the sign of the raw result counts, so 0.5 means greater. Without it,
    // results that are not integer atoms go through toIntegerValue first.
    return (compatibility & ArraySorter::kFractionalComparisons) ? &ArraySorter::compareWithFunction
                                                                 : &ArraySorter::compareWithFunctionIntegral;
}

// The fields of sortOn live on the machine stack up to kStackFields, beyond
// that in the collector's scratch memory, which is rooted.
class FieldList {
public:
    FieldList(VmCore* core, uint32_t count) : m_core(core)
    {
        if (count <= ArraySorter::kStackFields) {
            m_fields = m_stackFields;
            return;
        }
        m_fields = static_cast<ArraySorter::Field*>(
            core->gc()->stackAllocPush(size_t(count) * sizeof(ArraySorter::Field), m_mark));
        m_onScratch = true;
    }
    // runOnFields destroys its sorter before it returns, so the sorter's scratch blocks are
    // already released when this older block is popped.
    ~FieldList()
    {
        if (m_onScratch)
            m_core->gc()->stackAllocPop(m_mark);
    }
    // A copy would point into the other object's m_stackFields, or pop the same scratch mark a
    // second time.
    FieldList(const FieldList&) = delete;
    FieldList& operator=(const FieldList&) = delete;

    ArraySorter::Field* fields() { return m_fields; }

private:
    VmCore* m_core;
    ArraySorter::Field* m_fields;
    TVgc::ScratchMark m_mark;
    bool m_onScratch = false;
    ArraySorter::Field m_stackFields[ArraySorter::kStackFields];
};

Atom runOnFields(Toplevel* toplevel, VmObject* object, uint32_t options, const ArraySorter::Field* fields,
                 uint32_t count)
{
    // The sorter keeps the fields pointer without copying the entries, and its work is finished
    // before this function returns, so the caller's storage need not live longer than the call.
    ArraySorter sorter(toplevel, object, options, &ArraySorter::compareFields, nullptr, undefinedAtom, fields, count);
    return sorter.answer();
}

} // namespace

// ---- _sort and _sortOn --------------------------------------------------------------

ArraySorter::Compare ArraySorter::compareForOptions(uint32_t options)
{
    // The numeric bit wins when the caseless bit is set as well.
    if (options & kNumeric)
        return &ArraySorter::compareNumbers;
    return (options & kCaseInsensitive) ? &ArraySorter::compareStringsCaseless : &ArraySorter::compareStrings;
}

Atom ArraySorter::sort(Toplevel* toplevel, Atom object, ArrayObject* args, uint16_t compatibility)
{
    VmObject* o = objectOrNull(object);
    if (!o)
        return undefinedAtom;
    // Without arguments the defaults below stand: ascending order by string, with no option bits.
    const uint32_t argc = args ? args->getLengthProperty() : 0;
    uint32_t options = 0;
    Compare compare = &ArraySorter::compareStrings;
    Atom function = undefinedAtom;
    if (argc > 0) {
        const Atom first = args->getByIndex(0);
        // The first argument decides the form of the call: an object is taken as the comparison
        // function, with options in second place, a number is itself the options, and anything
        // else, such as a string, throws.
        if (isObjectAtom(first)) {
            Traits* functionType = ClassClosure::builtinClass(toplevel, ClassClosure::kFunctionClassId)->instanceTraits();
            function = ClassClosure::coerceTo(toplevel, first, functionType);
            compare = functionCompare(compatibility);
            // The numeric and caseless bits do not replace the function's comparison, but the
            // descending, unique and indexed bits still take effect.
            if (argc > 1)
                options = numericOptions(toplevel, args->getByIndex(1));
        } else if (isNumberAtom(first)) {
            options = toplevel->core()->convertToUint32(first);
            compare = compareForOptions(options);
        } else {
            throwCoercion(toplevel, first, "Function");
        }
    }
    Compare alternate = nullptr;
    // Descending order wraps the chosen comparison: compareReversed calls the alternate with its
    // operands exchanged. Undefined values and holes still end up last, because partition takes
    // them out before the quicksort.
    if (options & kDescending) {
        alternate = compare;
        compare = &ArraySorter::compareReversed;
    }
    ArraySorter sorter(toplevel, o, options, compare, alternate, function, nullptr, 0);
    return sorter.answer();
}

Atom ArraySorter::sortOn(Toplevel* toplevel, Atom object, Atom names, Atom options)
{
    VmObject* o = objectOrNull(object);
    if (!o)
        return undefinedAtom;
    VmCore* core = toplevel->core();
    if (isStringAtom(names)) {
        const uint32_t bits = core->convertToUint32(options);
        const Field field{core->internAtom(names), bits};
        return runOnFields(toplevel, o, bits, &field, 1);
    }
    ArrayObject* nameList = isObjectAtom(names) ? atomObject(names)->asArrayObject() : nullptr;
    // Names that are neither a string nor an array give a run with no fields, in which all objects
    // compare equal and elements that are no objects follow them.
    if (!nameList)
        return runOnFields(toplevel, o, 0, nullptr, 0);
    const uint32_t count = nameList->getLengthProperty();
    // Checked before the field list is allocated. The same limit on the sorted object's own length
    // does not throw but leaves it unsorted.
    if (count >= kUnsortedLength)
        toplevel->throwMemoryError(kErrOutOfMemory);
    FieldList list(core, count);
    Field* fields = list.fields();
    for (uint32_t k = 0; k < count; ++k)
        fields[k] = Field{core->internAtom(nameList->getByIndex(k)), 0};
    uint32_t runOptions = 0;
    ArrayObject* optionList = isObjectAtom(options) ? atomObject(options)->asArrayObject() : nullptr;
    // Options that are no array apply to every field alike.
    if (!optionList) {
        runOptions = core->convertToUint32(options);
        for (uint32_t k = 0; k < count; ++k)
            fields[k].options = runOptions;
    } else if (optionList->getLengthProperty() == count && count > 0) {
        // An option array counts only when it has one entry per name; otherwise all options stay
        // 0. Its first entry also governs the run as a whole, so unique and indexed bits in later
        // entries have no effect.
        runOptions = core->convertToUint32(optionList->getByIndex(0));
        for (uint32_t k = 0; k < count; ++k)
            fields[k].options = core->convertToUint32(optionList->getByIndex(k));
    }
    return runOnFields(toplevel, o, runOptions, fields, count);
}

// ---- The run ----------------------------------------------------------------------

ArraySorter::ArraySorter(Toplevel* toplevel, VmObject* object, uint32_t options, Compare compare, Compare alternate,
                         Atom function, const Field* fields, uint32_t fieldCount)
    : m_toplevel(toplevel), m_core(toplevel->core()), m_object(object), m_options(options), m_compare(compare),
      m_alternate(alternate), m_function(function), m_fields(fields), m_fieldCount(fieldCount), m_values(m_core->gc(), 0), m_textKeys(m_core->gc(), 0),
      m_elements(m_core->gc(), 0)
{
    run();
}

ArraySorter::~ArraySorter()
{
    // One pop to the mark taken in run releases the positions and all key slots together, which is
    // why the marks of the single pushes are ignored.
    if (m_scratchTaken)
        m_core->gc()->stackAllocPop(m_scratchMark);
}

void ArraySorter::run()
{
    // The object itself is the answer unless a unique or indexed sort replaces it below; an empty
    // or overlong object is returned untouched.
    m_answer = m_object->toAtom();
    const uint32_t length = m_object->getLengthProperty();
    if (length == 0 || length >= kUnsortedLength)
        return;
    if (length >= kLongestValueList)
        m_toplevel->throwMemoryError(kErrOutOfMemory);
    // The mark must be taken before the first push of the run, or the destructor's pop would leave
    // earlier blocks behind.
    m_scratchMark = m_core->gc()->scratchStack().mark();
    m_scratchTaken = true;
    m_values.setCapacity(length);
    m_values.setLength(length);
    // Must be worked out before reading, since readOneField replaces m_compare with an ordinary
    // value comparison.
    const bool oneField = m_compare == &ArraySorter::compareFields && m_fieldCount == 1;
    if (oneField)
        readOneField(length);
    else
        readElements(length);
    // Keys first: conversions may start a zero-count reap, which scans the
    // scratch memory the positions would take.
    convertTextKeys(length);
    // partition fills these positions and placeKeys reads them to put each key in its slot, so the
    // three calls have to stay in this order.
    allocatePositions(length);
    partition(length, oneField);
    placeKeys(length);
    // When every element was moved out, m_undefinedStart is 0 and subtracting 1 would wrap to the
    // largest uint32_t.
    if (m_undefinedStart > 0)
        quickSort(0, m_undefinedStart - 1);
    // A failed unique sort answers 0 before writeBack, so the sorter has stored nothing in the
    // object. This test also comes before the indexed one and wins when both bits are set.
    if ((m_options & kUniqueSort) && hasEqualNeighbours(length)) {
        m_answer = intAtom(0);
        return;
    }
    if (m_options & kReturnIndexedArray) {
        m_answer = positionsArray(length);
        return;
    }
    writeBack(length);
}

void ArraySorter::allocatePositions(uint32_t length)
{
    if (length <= kStackPositions) {
        m_index = m_stackIndex;
        return;
    }
    TVgc::ScratchMark unused;
    m_index = static_cast<uint32_t*>(m_core->gc()->stackAllocPush(size_t(length) * sizeof(uint32_t), unused));
}

ArraySorter::Compare ArraySorter::order() const
{
    // Looks through the reversal, so that descending sorts get the same prepared keys as ascending
    // ones.
    return m_compare == &ArraySorter::compareReversed ? m_alternate : m_compare;
}

void ArraySorter::convertTextKeys(uint32_t length)
{
    const Compare keyOrder = order();
    // Other comparisons leave m_textKeys empty, which is how placeKeys tells that there are no
    // text keys.
    if (keyOrder != &ArraySorter::compareStrings && keyOrder != &ArraySorter::compareStringsCaseless)
        return;
    m_textKeys.setCapacity(length);
    m_textKeys.setLength(length);
    const bool caseless = keyOrder == &ArraySorter::compareStringsCaseless;
    for (uint32_t i = 0; i < length; ++i) {
        const Atom value = m_values.get(i);
        // Objects get no prepared key; stringAt and caselessStringAt convert them anew at each
        // comparison that needs their text.
        if (isObjectAtom(value))
            continue;
        String* text = m_core->convertToString(value);
        m_textKeys.set(i, (caseless ? text->toLowerCase() : text)->toAtom());
    }
}

// The first eight code units when they are all below 256, so that most
// comparisons need not reach the strings; kNoPrefix otherwise (a text of
// eight units 0xFF has it too and simply compares in full).
uint64_t ArraySorter::prefixOf(const String* text)
{
    uint64_t prefix = 0;
    const int32_t count = std::min(text->length(), 8);
    for (int32_t k = 0; k < 8; ++k) {
        const uint32_t unit = k >= count ? 0 : text->width() == String::k8 ? text->chars8()[k] : text->chars16()[k];
        if (unit > 0xFF)
            return kNoPrefix;
        // The first unit ends up in the highest byte, so integer order equals code-unit order.
        // "ab" becomes 0x6162000000000000, which is below 0x6200000000000000 for "b". Padding with
        // 0 gives "a" and "a" plus a zero unit the same prefix, which then settles nothing.
        prefix = (prefix << 8) | unit;
    }
    return prefix;
}

void ArraySorter::placeKeys(uint32_t length)
{
    TVgc::ScratchMark unused;
    TVgc::GC* gc = m_core->gc();
    if (!m_textKeys.isEmpty()) {
        m_slotTexts = static_cast<String**>(gc->stackAllocPush(size_t(length) * sizeof(String*), unused));
        m_slotPrefixes = static_cast<uint64_t*>(gc->stackAllocPush(size_t(length) * sizeof(uint64_t), unused));
        for (uint32_t k = 0; k < length; ++k) {
            // Slot k belongs to the element now at position k, not to index k, so comparisons
            // reach their keys without going through m_index.
            const Atom key = m_textKeys.get(m_index[k]);
            m_slotTexts[k] = isStringAtom(key) ? atomString(key) : nullptr;
            m_slotPrefixes[k] = m_slotTexts[k] ? prefixOf(m_slotTexts[k]) : kNoPrefix;
        }
    } else if (order() == &ArraySorter::compareNumbers) {
        m_slotNumbers = static_cast<double*>(gc->stackAllocPush(size_t(length) * sizeof(double), unused));
        m_slotIsNumber = static_cast<uint8_t*>(gc->stackAllocPush(length, unused));
        m_sortedAreNumbers = true;
        for (uint32_t k = 0; k < length; ++k) {
            const Atom value = m_values.get(m_index[k]);
            m_slotIsNumber[k] = isNumberAtom(value);
            m_slotNumbers[k] = m_slotIsNumber[k] ? m_core->convertToNumber(value) : 0;
            // Elements in the undefined and hole zones are ignored here, as the quicksort does not
            // touch them. A string such as "5" in the sorted zone clears the flag and sends the
            // sort through compareNumbers.
            if (k < m_undefinedStart && !m_slotIsNumber[k])
                m_sortedAreNumbers = false;
        }
    }
}

// Undefined values (for one field: elements that are no objects) go to the
// undefined zone, holes behind it.
void ArraySorter::partition(uint32_t length, bool oneField)
{
    m_undefinedStart = length;
    m_holeStart = length;
    // Going downward means every position above i is filled before moveOut exchanges with it. For
    // [undefined, 5, undefined, 3] the positions become 3, 1, 0, 2: the sorted zone holds 3 and 1,
    // the undefined zone 0 and 2.
    for (uint32_t i = length; i-- > 0;) {
        m_index[i] = i;
        // With one field the element is tested, not its key, so an object whose field is undefined
        // stays in the sorted zone.
        if (oneField ? !isObjectAtom(m_elements.get(i)) : m_values.get(i) == undefinedAtom)
            moveOut(i);
    }
}

// Moves the element at position i into the undefined zone, or a hole
// behind it into the hole zone.
void ArraySorter::moveOut(uint32_t i)
{
    --m_undefinedStart;
    // Position i still holds index i at this point, so i can be used to ask the object.
    if (m_object->hasByIndex(i)) {
        std::swap(m_index[i], m_index[m_undefinedStart]);
        return;
    }
    // Three entries rotate: the last sorted position fills the gap at i, the last undefined one
    // moves to the front of its zone, and the hole takes the freed place. With no undefined values
    // the two zone starts coincide and the middle step changes nothing.
    const uint32_t hole = m_index[i];
    m_index[i] = m_index[m_undefinedStart];
    --m_holeStart;
    m_index[m_undefinedStart] = m_index[m_holeStart];
    m_index[m_holeStart] = hole;
}

// Objects are sorted by the field's value; other elements keep an
// undefined key, so that the unique scan compares them as undefined.
void ArraySorter::readOneField(uint32_t length)
{
    m_elements.setCapacity(length);
    m_elements.setLength(length);
    const Multiname name(m_core->publicNamespaceForCurrentApi(), m_fields[0].name);
    for (uint32_t i = length; i-- > 0;) {
        const Atom element = m_object->getByIndex(i);
        m_elements.set(i, element);
        const bool keyed = isObjectAtom(element);
        m_values.set(i, keyed ? m_toplevel->readProperty(element, &name, atomObject(element)->dispatchTable())
                              : undefinedAtom);
    }
    // From here on the run is a plain sort of m_values, and the later steps prepare keys for the
    // new comparison. Numeric keys are not checked as in readElements; one that converts to NaN
    // sorts as NaN.
    const uint32_t options = m_fields[0].options;
    m_compare = compareForOptions(options);
    if (options & kDescending) {
        m_alternate = m_compare;
        m_compare = &ArraySorter::compareReversed;
    }
}

void ArraySorter::readElements(uint32_t length)
{
    const bool numeric = m_compare == &ArraySorter::compareNumbers || m_alternate == &ArraySorter::compareNumbers;
    for (uint32_t i = length; i-- > 0;) {
        const Atom value = m_object->getByIndex(i);
        m_values.set(i, value);
        // In a numeric sort "5" passes and "abc" throws, before anything is written. A NaN that is
        // already a number passes too and is ordered by compareNumberValues.
        if (numeric && !isNumberAtom(value) && std::isnan(m_core->convertToNumber(value)))
            throwNotANumber(value);
    }
}

void ArraySorter::throwNotANumber(Atom value) { throwCoercion(m_toplevel, value, "Number"); }

// Over every position, the undefined and hole zones included.
bool ArraySorter::hasEqualNeighbours(uint32_t length)
{
    // Equal elements are neighbours after sorting, so one pass suffices. Two undefined values
    // count as equal under the string orders, and a comparison function can receive undefined
    // values here that the quicksort does not pass to it.
    for (uint32_t k = 0; k + 1 < length; ++k) {
        if (compare(k, k + 1) == 0)
            return true;
    }
    return false;
}

Atom ArraySorter::positionsArray(uint32_t length) const
{
    ArrayObject* positions = ArrayClass::of(m_toplevel)->newArray(length);
    // Entry k is the index the k-th element had before: a numeric sort of [30, 10, 20] gives [1,
    // 2, 0].
    for (uint32_t k = 0; k < length; ++k)
        positions->setByIndex(k, intAtom(m_index[k]));
    return positions->toAtom();
}

void ArraySorter::writeBack(uint32_t length)
{
    // A one-field sort keeps its keys in m_values, so the elements to store come from m_elements.
    const AtomList& source = m_elements.length() > 0 ? m_elements : m_values;
    // All values were read into the lists beforehand, so overwriting index k loses no element that
    // is still to be placed. Undefined values are stored here as well.
    for (uint32_t k = 0; k < m_holeStart; ++k)
        m_object->setByIndex(k, source.get(m_index[k]));
    // Holes stay holes at the end instead of becoming undefined elements: [3, hole, 1] turns into
    // [1, 3, hole].
    for (uint32_t k = m_holeStart; k < length; ++k)
        m_object->deleteByIndex(k);
}

// The keys move with their positions.
void ArraySorter::swap(uint32_t i, uint32_t j)
{
    std::swap(m_index[i], m_index[j]);
    if (m_slotTexts) {
        std::swap(m_slotTexts[i], m_slotTexts[j]);
        std::swap(m_slotPrefixes[i], m_slotPrefixes[j]);
    } else if (m_slotNumbers) {
        std::swap(m_slotNumbers[i], m_slotNumbers[j]);
        // Only sorted positions move, and their flags are all set then.
        if (!m_sortedAreNumbers)
            std::swap(m_slotIsNumber[i], m_slotIsNumber[j]);
    }
}

// ---- The quicksort ----------------------------------------------------------------

// Numbers of a numeric order compare inline; every other order goes
// through the run's comparison. Both take the same steps.
void ArraySorter::quickSort(uint32_t lo, uint32_t hi)
{
    if (m_sortedAreNumbers && m_compare == &ArraySorter::compareNumbers) {
        quickSortBy(lo, hi, [this](uint32_t i, uint32_t j) {
            return compareNumberValues(m_slotNumbers[i], m_slotNumbers[j]);
        });
    } else if (m_sortedAreNumbers && m_alternate == &ArraySorter::compareNumbers) {
        // The operands are exchanged just as compareReversed does it.
        quickSortBy(lo, hi, [this](uint32_t i, uint32_t j) {
            return compareNumberValues(m_slotNumbers[j], m_slotNumbers[i]);
        });
    } else {
        quickSortBy(lo, hi, [this](uint32_t i, uint32_t j) { return (this->*m_compare)(i, j); });
    }
}

template <typename Order>
void ArraySorter::quickSortBy(uint32_t lo, uint32_t hi, Order compare)
{
    if (lo >= hi)
        return;
    struct Range {
        uint32_t lo;
        uint32_t hi;
    };
    Range stack[kQuickSortStack];
    int depth = 0;
    for (;;) {
        const uint32_t size = hi - lo + 1;
        if (size <= 3) {
            // Up to three elements are sorted by exchanging neighbours: 3, 2, 1 goes to 2, 3, 1,
            // then 2, 1, 3, then 1, 2, 3.
            if (hi - lo >= 1 && compare(lo, lo + 1) > 0)
                swap(lo, lo + 1);
            if (hi - lo == 2 && compare(lo + 1, lo + 2) > 0) {
                swap(lo + 1, lo + 2);
                if (compare(lo, lo + 1) > 0)
                    swap(lo, lo + 1);
            }
        } else {
            // The middle element becomes the pivot and waits at lo, so a range already in order
            // splits evenly. Moves like this one mean that equal elements need not keep their
            // order.
            swap(lo, lo + size / 2);
            uint32_t i = lo;
            uint32_t j = hi + 1;
            for (;;) {
                // The bounds are tested before the comparison, so both scans stay inside the range
                // even when a comparison function gives inconsistent answers.
                do {
                    ++i;
                } while (i <= hi && compare(i, lo) <= 0);
                do {
                    --j;
                } while (j > lo && compare(j, lo) >= 0);
                if (j < i)
                    break;
                swap(i, j);
            }
            // The pivot reaches its final place at j. With a consistent comparison, any positions
            // between j and i equal the pivot and belong to neither remaining part.
            swap(lo, j);
            // The larger part waits on the stack; the smaller goes on now.
            if (j - 1 - lo < hi - i) {
                // An empty right part has i at hi + 1, so hi - i wraps to the largest uint32_t and
                // leads here; this test then keeps it off the stack.
                if (i < hi)
                    stack[depth++] = {i, hi};
                if (lo + 1 < j) {
                    hi = j - 1;
                    continue;
                }
            } else {
                // An empty left part has j equal to lo, and j - 1 - lo wraps in the same way and
                // leads here, where it is dropped. If both parts are empty, control falls through
                // to the pop below.
                if (lo + 1 < j)
                    stack[depth++] = {lo, j - 1};
                if (i < hi) {
                    lo = i;
                    continue;
                }
            }
        }
        if (depth == 0)
            return;
        --depth;
        lo = stack[depth].lo;
        hi = stack[depth].hi;
    }
}

// ---- Comparisons ------------------------------------------------------------------

String* ArraySorter::textKeyAt(uint32_t i) const { return m_slotTexts ? m_slotTexts[i] : nullptr; }

String* ArraySorter::stringAt(uint32_t i)
{
    // A null key means the value is an object or the run prepared no text keys; either way the
    // value is converted now.
    String* key = textKeyAt(i);
    return key ? key : m_core->convertToString(valueAt(i));
}

String* ArraySorter::caselessStringAt(uint32_t i)
{
    String* key = textKeyAt(i);
    return key ? key : m_core->convertToString(valueAt(i))->toLowerCase();
}

bool ArraySorter::numberAt(uint32_t i, double& number) const
{
    // False sends compareNumbers to the value itself, which it converts on the spot.
    if (!m_slotNumbers || !m_slotIsNumber[i])
        return false;
    number = m_slotNumbers[i];
    return true;
}

bool ArraySorter::prefixesDecide(uint32_t i, uint32_t j, int32_t& order) const
{
    if (!m_slotPrefixes)
        return false;
    const uint64_t a = m_slotPrefixes[i];
    const uint64_t b = m_slotPrefixes[j];
    // Equal prefixes prove no more than that the first eight units agree: "sortable1" and
    // "sortable2" share one and need the full comparison.
    if (a == b || a == kNoPrefix || b == kNoPrefix)
        return false;
    order = a < b ? -1 : 1;
    return true;
}

int32_t ArraySorter::compareStrings(uint32_t i, uint32_t j)
{
    int32_t order = 0;
    if (prefixesDecide(i, j, order))
        return order;
    String* a = stringAt(i);
    String* b = stringAt(j);
    return compareTexts(a, b);
}

int32_t ArraySorter::compareStringsCaseless(uint32_t i, uint32_t j)
{
    int32_t order = 0;
    if (prefixesDecide(i, j, order))
        return order;
    String* a = caselessStringAt(i);
    String* b = caselessStringAt(j);
    return compareTexts(a, b);
}

// Integer atoms compare by the sign of their true difference, for older
// content too (its truncated difference of tagged words had the wrong sign
// for differences of 2^28 and more).
int32_t ArraySorter::compareNumbers(uint32_t i, uint32_t j)
{
    double x;
    double y;
    if (numberAt(i, x) && numberAt(j, y))
        return compareNumberValues(x, y);
    const Atom a = valueAt(i);
    const Atom b = valueAt(j);
    if (isIntAtom(a) && isIntAtom(b))
        return signOf(atomInt(a) - atomInt(b));
    return compareNumberValues(m_core->convertToNumber(a), m_core->convertToNumber(b));
}

Atom ArraySorter::callFunction(uint32_t i, uint32_t j)
{
    // The sorted object is the receiver in the first slot, and the count of 2 passed to call
    // leaves it out.
    Atom argv[3] = {m_object->toAtom(), valueAt(i), valueAt(j)};
    return atomObject(m_function)->call(2, argv);
}

int32_t ArraySorter::compareWithFunction(uint32_t i, uint32_t j)
{
    const double result = m_core->convertToNumber(callFunction(i, j));
    // A NaN answer from the function counts as equal.
    return std::isnan(result) ? 0 : signOf(result);
}

int32_t ArraySorter::compareWithFunctionIntegral(uint32_t i, uint32_t j)
{
    const Atom result = callFunction(i, j);
    // Integer answers give their sign directly, without the detour through a double.
    if (isIntAtom(result))
        return signOf(atomInt(result));
    const double value = MathUtils::toIntegerValue(m_core->convertToNumber(result));
    return std::isnan(value) ? 0 : signOf(value);
}

// Because the operands are exchanged, a NaN that comes last in ascending numeric order comes first
// in descending order.
int32_t ArraySorter::compareReversed(uint32_t i, uint32_t j) { return (this->*m_alternate)(j, i); }

int32_t ArraySorter::compareFields(uint32_t i, uint32_t j)
{
    VmObject* a = objectOrNull(valueAt(i));
    VmObject* b = objectOrNull(valueAt(j));
    int32_t result = 0;
    uint32_t lastOptions = m_options;
    if (!a || !b) {
        // Elements that are no objects rank after objects, and the run's own options decide the
        // direction. If those are descending, the result is negated below and such elements come
        // first; undefined ones are already out of the sorted zone.
        result = (!a && !b) ? 0 : !a ? 1 : -1;
    } else {
        for (uint32_t k = 0; k < m_fieldCount && result == 0; ++k) {
            result = compareFieldValues(a, b, m_fields[k]);
            // Remembers the field that settled the comparison, so that its direction alone
            // applies. Fields after it are not read, as the loop ends at the first nonzero result.
            lastOptions = m_fields[k].options;
        }
    }
    return (lastOptions & kDescending) ? -result : result;
}

bool ArraySorter::hasField(VmObject* object, Atom name)
{
    const Multiname multiname(m_core->publicNamespaceForCurrentApi(), atomString(name));
    // Looks at declared members as well as dynamic ones, so a field that exists with the value
    // undefined differs from one that is absent.
    return m_toplevel->getBinding(object->traits(), multiname) != kBindingNone || object->hasByAtom(name);
}

int32_t ArraySorter::compareFieldValues(VmObject* a, VmObject* b, const Field& field)
{
    const Multiname name(m_core->publicNamespaceForCurrentApi(), field.name);
    const Atom va = m_toplevel->readProperty(a->toAtom(), &name, a->dispatchTable());
    const Atom vb = m_toplevel->readProperty(b->toAtom(), &name, b->dispatchTable());
    if (va == undefinedAtom || vb == undefinedAtom) {
        // A defined value goes before an undefined one; compareFields turns this around when the
        // field is descending.
        if (va != vb)
            return va == undefinedAtom ? 1 : -1;
        // Both values read as undefined, so an object that has the field goes before one that
        // lacks it.
        const bool aHas = hasField(a, field.name->toAtom());
        const bool bHas = hasField(b, field.name->toAtom());
        return aHas == bHas ? 0 : aHas ? -1 : 1;
    }
    // Values that do not convert become NaN and sort as such; unlike in a plain numeric sort, no
    // error is thrown for them here.
    if (field.options & kNumeric)
        return compareNumberValues(m_core->convertToNumber(va), m_core->convertToNumber(vb));
    String* sa = m_core->convertToString(va);
    String* sb = m_core->convertToString(vb);
    if (field.options & kCaseInsensitive) {
        sa = sa->toLowerCase();
        sb = sb->toLowerCase();
    }
    return compareTexts(sa, sb);
}

} // namespace razuvez
