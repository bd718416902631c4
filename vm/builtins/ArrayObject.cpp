/*
 * Keeps elements in one of two stores: a contiguous run in m_list that starts at index m_listBase,
 * or the object's dynamic table once the indices are too scattered. m_listBase also carries the
 * state: kSparse means the table is in use, kNoElements that the instance cannot have elements. A
 * 0 in the run is a hole, m_filled counts the other entries, and m_length may reach past the run.
 * Writes by index pass through setIndexed, which extends the run while staysDense allows it and
 * otherwise converts. The try methods work on runs and return null or false when the caller must
 * take the general path.
 */
#include "vm/builtins/ArrayObject.h"

#include <algorithm>
#include <cmath>

#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/core/AtomHashTable.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Multiname.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

constexpr uint64_t kLargestIndexValue = 0xffffffff;

// The key of a table slot without its not-enumerable mark; 0 for empty and
// removed slots.
Atom liveKey(Atom stored)
{
    const Atom key = stored & ~Atom(AtomHashTable::kDontEnumSupport);
    return key == 0 || key == undefinedAtom ? 0 : key;
}

} // namespace

// ---- Construction ------------------------------------------------------------------

ArrayObject::ArrayObject(DispatchTable* dispatchTable, VmObject* delegate, uint32_t capacityHint)
    : VmObject(dispatchTable, delegate), m_list(gc(), capacityHint)
{
    // An instance of a sealed class has no dynamic table to fall back on, so it is barred from
    // elements at once.
    if (!traits()->isDynamic())
        m_listBase = kNoElements;
    m_storageReady = true;
}

// m_filled takes the full count, so a 0 among the values would be counted as an element although
// reads treat it as a hole.
ArrayObject::ArrayObject(DispatchTable* dispatchTable, VmObject* delegate, const Atom* values, uint32_t count)
    : VmObject(dispatchTable, delegate), m_list(gc(), count, values), m_filled(count), m_length(count)
{
    m_storageReady = true;
}

ArrayObject::~ArrayObject()
{
    // Inside a sweep the list's block may already be gone; it dies with us.
    if (gc()->isSweeping())
        m_list.forget();
    else
        m_list.destroy();
}

bool ArrayObject::staysDense(uint64_t length, uint64_t filled)
{
    // The longest dense run grows with its contents: 100 elements may spread over 4 * 100 + 4 =
    // 404 entries. Up to kAlwaysDenseLength the filling does not matter.
    return length <= kAlwaysDenseLength || (length < kDenseIndexLimit && length <= 4 * filled + 4);
}

// ---- Collector and memory ----------------------------------------------------------

bool ArrayObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    m_list.gcTrace(gc);
    return false;
}

size_t ArrayObject::approximateSize()
{
    if (!m_storageReady)
        return 0;
    return VmObject::approximateSize() + sizeof(Atom) * m_list.capacity();
}

// ---- Names -----------------------------------------------------------------------------

bool ArrayObject::isArrayIndexName(Atom name, uint32_t& index) const
{
    if (isIntAtom(name)) {
        const int64_t value = atomInt(name);
        if (value < 0 || uint64_t(value) > kLargestIndexValue)
            return false;
        index = uint32_t(value);
        return true;
    }
    if (isStringAtom(name))
        return atomString(name)->parseArrayIndex(index);
    if (isDoubleAtom(name)) {
        const double value = atomDouble(name);
        // Written as a negated range so that NaN is refused as well; 3.0 passes as index 3, while
        // 3.5 fails the floor test.
        if (!(value >= 0 && value <= double(kLargestIndexValue)) || value != std::floor(value))
            return false;
        index = uint32_t(value);
        return true;
    }
    return false;
}

bool ArrayObject::isLengthName(Atom name) const
{
    if (!isStringAtom(name))
        return false;
    const String* length = core()->coreStrings().get(CoreStrings::kLength);
    const String* s = atomString(name);
    // Interned strings with equal text are the same object, so an interned name is settled by its
    // address; the text is compared for the others.
    return s == length || (!s->isInterned() && s->equals(length));
}

// Small indices are int keys; from kIndexKeyLimit on the key is the interned text of the number.
// With create false no string is made: if the text is not interned, no table can hold it as a key,
// and callers have to test for the 0 that reports this.
Atom ArrayObject::elementKey(uint32_t index, bool create) const
{
    if (index < kIndexKeyLimit)
        return intAtom(index);
    if (create)
        return core()->internUint(index)->toAtom();
    String* name;
    return core()->findInternedUint(index, name) ? name->toAtom() : 0;
}

bool ArrayObject::isOwnArray() const { return traits()->builtinType() == BuiltinType::Array; }

// ---- Reading -------------------------------------------------------------------------

bool ArrayObject::findDense(Atom name, Atom& value)
{
    uint32_t index;
    if (isArrayIndexName(name, index)) {
        // False means not found in the run, which is not the same as absent: an index outside the
        // run, or a hole, may still be found in the table or along the prototypes, where the
        // callers look next.
        if (!runHolds(index))
            return false;
        const Atom entry = m_list.get(relative(index));
        if (entry == 0)
            return false;
        value = entry;
        return true;
    }
    // length is answered from the array's own count, ahead of the dynamic table; an instance
    // without elements leaves the name to VmObject.
    if (m_listBase == kNoElements || !isLengthName(name))
        return false;
    value = intAtom(getLength());
    return true;
}

Atom ArrayObject::getByAtom(Atom name)
{
    Atom value;
    if (findDense(name, value))
        return value;
    return VmObject::getByAtom(name);
}

bool ArrayObject::findOwnDynamic(Atom name, Atom& value)
{
    if (findDense(name, value))
        return true;
    return VmObject::findOwnDynamic(name, value);
}

Atom ArrayObject::getByIndex(uint32_t index)
{
    if (runHolds(index)) {
        const Atom entry = m_list.get(relative(index));
        if (entry != 0)
            return entry;
    }
    return readIndexFromTables(index);
}

// Elements of a prototype that is itself an array are found as well: each
// object along the chain answers through its findOwnDynamic.
Atom ArrayObject::readIndexFromTables(uint32_t index)
{
    if (index >= kIndexKeyLimit) {
        const Atom key = elementKey(index, false);
        return key ? getByAtom(key) : undefinedAtom;
    }
    bool found;
    // A sealed instance has no table of its own to search, so the walk starts at its prototype.
    const Atom value = searchDelegateChain(isDynamic() ? this : delegate(), intAtom(index), found);
    return found ? value : undefinedAtom;
}

bool ArrayObject::hasByIndex(uint32_t index)
{
    // Asks about own elements: unlike getByIndex it leaves the prototypes out, and a hole inside
    // the run settles the answer.
    if (runHolds(index))
        return m_list.get(relative(index)) != 0;
    const AtomHashTable* table = dynamicTable();
    const Atom key = elementKey(index, false);
    return table && key && table->contains(key);
}

bool ArrayObject::hasByAtom(Atom name)
{
    uint32_t index;
    if (isArrayIndexName(name, index))
        return hasByIndex(index);
    return VmObject::hasByAtom(name);
}

bool ArrayObject::isEnumerableByAtom(Atom name)
{
    uint32_t index;
    if (isArrayIndexName(name, index))
        return hasByIndex(index);
    return VmObject::isEnumerableByAtom(name);
}

// ---- Writing -------------------------------------------------------------------------

void ArrayObject::setByIndex(uint32_t index, Atom value) { setIndexed(index, value); }

void ArrayObject::setByAtom(Atom name, Atom value)
{
    if (m_listBase == kNoElements) {
        VmObject::setByAtom(name, value);
        return;
    }
    uint32_t index;
    if (isArrayIndexName(name, index)) {
        setIndexed(index, value);
        return;
    }
    if (isLengthName(name)) {
        setLength(core()->convertToUint32(value));
        return;
    }
    VmObject::setByAtom(name, value);
}

void ArrayObject::setIndexed(uint32_t index, Atom value)
{
    const uint32_t n = m_list.length();
    const uint32_t rel = relative(index);
    if (isDense() && rel < n) {
        storeInRun(rel, value);
        return;
    }
    if (index >= kDenseIndexLimit || !isDense()) {
        if (m_listBase == kNoElements)
            throwNoElements(index);
        // For kNotAnIndex the value is stored but the length is left alone. Other indices beyond
        // the length raise it to index + 1, before the store.
        if (index != kNotAnIndex && m_length <= index)
            m_length = index + 1;
        if (isDense())
            convertToSparse();
        storeInTable(index, value);
        return;
    }
    if (m_length <= index)
        m_length = index + 1;
    // Appends to the run, or starts one at whatever index comes first: writing index 7 of an empty
    // array gives base 7, one entry and length 8.
    if (rel == n || n == 0) {
        if (n == 0)
            m_listBase = int32_t(index);
        m_list.add(value);
        ++m_filled;
        return;
    }
    // What remains lies below the run or beyond its end. Both helpers leave the run untouched when
    // they refuse, so the conversion starts from a consistent state.
    const bool stored = index < uint32_t(m_listBase) ? extendRunDownward(index, value) : extendRunWithGap(rel, value);
    if (!stored) {
        convertToSparse();
        storeInTable(index, value);
    }
}

void ArrayObject::storeInRun(uint32_t rel, Atom value)
{
    // Filling a hole raises the count, overwriting does not. Comparing the counts first saves the
    // read when the run has no holes.
    if (m_filled < m_list.length() && m_list.get(rel) == 0)
        ++m_filled;
    m_list.set(rel, value);
}

// The run grows downwards as far as its block allows, not only to the
// index, so that repeated prepends seldom move the entries.
bool ArrayObject::extendRunDownward(uint32_t index, Atom value)
{
    const uint32_t n = m_list.length();
    // With base 10, 4 entries and index 8 the run must span 2 + 4 = 6. If the block has room for
    // 16, room is min(10, 12) = 10, so the base drops to 0 and the value goes to position 8 of 14
    // entries.
    const uint64_t runLength = uint64_t(uint32_t(m_listBase) - index) + n;
    if (!staysDense(runLength, uint64_t(m_filled) + 1))
        return false;
    if (m_list.capacity() < runLength)
        m_list.setCapacity(uint32_t(runLength));
    const uint32_t room = std::min(uint32_t(m_listBase), m_list.capacity() - n);
    m_list.insert(0, 0, room);
    m_listBase -= int32_t(room);
    ++m_filled;
    m_list.set(relative(index), value);
    return true;
}

bool ArrayObject::extendRunWithGap(uint32_t rel, Atom value)
{
    const uint64_t runLength = uint64_t(rel) + 1;
    if (!staysDense(runLength, uint64_t(m_filled) + 1))
        return false;
    ++m_filled;
    // For a run of 4 and rel 6, positions 4 and 5 become holes and the value lands at 6; m_filled
    // grows by one, not by three.
    m_list.setLength(rel);
    m_list.add(value);
    return true;
}

void ArrayObject::storeInTable(uint32_t index, Atom value)
{
    AtomHashTable* table = dynamicTable();
    if (!table)
        throwNoElements(index);
    table->put(elementKey(index, true), value);
}

void ArrayObject::convertToSparse()
{
    AtomHashTable* table = dynamicTable();
    if (!table)
        throwNoElements(m_length);
    const uint32_t n = m_list.length();
    // Holes get no key, and the keys are array indices, not positions: entry 2 of a run based at 5
    // is stored under 7. m_length stays as it is.
    for (uint32_t i = 0; i < n; ++i) {
        const Atom entry = m_list.get(i);
        if (entry != 0)
            table->put(elementKey(uint32_t(m_listBase) + i, true), entry);
    }
    m_list.clear();
    m_listBase = kSparse;
    m_filled = 0;
}

void ArrayObject::throwNoElements(uint32_t index) const
{
    toplevel()->throwReferenceErrorOnTraits(kErrCannotCreateProperty, core()->internUint(index), traits());
}

// ---- Deleting --------------------------------------------------------------------------

bool ArrayObject::deleteByIndex(uint32_t index)
{
    if (runHolds(index)) {
        clearEntry(relative(index));
        return true;
    }
    AtomHashTable* table = dynamicTable();
    if (!table)
        return false;
    // Without a key there is nothing in the table to remove, and the delete still counts as
    // successful.
    if (const Atom key = elementKey(index, false))
        table->remove(key);
    return true;
}

bool ArrayObject::deleteByAtom(Atom name)
{
    uint32_t index;
    if (isArrayIndexName(name, index))
        return deleteByIndex(index);
    return VmObject::deleteByAtom(name);
}

void ArrayObject::clearEntry(uint32_t rel)
{
    if (m_list.get(rel) != 0) {
        m_list.set(rel, 0);
        // The last element takes the remaining holes with it, which also keeps the rule that an
        // empty run has base 0.
        if (--m_filled == 0) {
            m_list.setLength(0);
            m_listBase = 0;
        }
    }
    const uint32_t n = m_list.length();
    // The negation of staysDense for the run: 100 entries with 23 elements give 4 * 23 + 4 = 96
    // and convert, with 24 they stay, provided that 100 exceeds kAlwaysDenseLength.
    if (n > kAlwaysDenseLength && (n >= kDenseIndexLimit || uint64_t(4) * m_filled + 4 < n))
        convertToSparse();
}

// ---- Enumeration -------------------------------------------------------------------------

int32_t ArrayObject::nextIndex(int32_t index)
{
    // Enumeration numbers start at 1, and 0 ends the walk. The run comes first, without its holes;
    // numbers of the dynamic table follow, shifted by the run's length. For [a, hole, c] the calls
    // with 0 and 1 give 1 and 3, and the table's number 2 comes out as 5.
    const uint32_t n = m_list.length();
    const uint32_t start = uint32_t(std::max(index, 0));
    for (uint32_t e = start; e < n; ++e) {
        if (m_list.get(e) != 0)
            return int32_t(e + 1);
    }
    const int32_t next = VmObject::nextIndex(int32_t(start > n ? start - n : 0));
    return next == 0 ? 0 : next + int32_t(n);
}

Atom ArrayObject::nameAtIndex(int32_t index)
{
    const uint32_t n = m_list.length();
    if (index >= 1 && uint32_t(index) <= n)
        return intAtom(uint32_t(m_listBase) + uint32_t(index) - 1);
    if (!isDynamic())
        return nullStringAtom;
    return VmObject::nameAtIndex(index - int32_t(n));
}

Atom ArrayObject::valueAtIndex(int32_t index)
{
    const uint32_t n = m_list.length();
    if (index >= 1 && uint32_t(index) <= n)
        return m_list.get(uint32_t(index) - 1);
    return VmObject::valueAtIndex(index - int32_t(n));
}

// ---- Length ------------------------------------------------------------------------------

// Array's own accessor is public in every API version, and so is a
// subclass's override of it: the name is looked up in all of them.
Multiname ArrayObject::publicLengthName() const
{
    VmCore* c = core();
    return Multiname(c->publicNamespaces(), c->coreStrings().get(CoreStrings::kLength));
}

uint32_t ArrayObject::getLengthProperty()
{
    // For Array itself the field is the answer. A subclass may override the accessor, so there the
    // property is read, which can run script code.
    if (isOwnArray())
        return getLength();
    const Multiname name = publicLengthName();
    return core()->convertToUint32(toplevel()->readProperty(toAtom(), &name, dispatchTable()));
}

void ArrayObject::setLengthProperty(uint32_t length)
{
    if (isOwnArray()) {
        setLength(length);
        return;
    }
    const Multiname name = publicLengthName();
    toplevel()->writeProperty(toAtom(), &name, intAtom(length), dispatchTable());
}

void ArrayObject::setLength(uint32_t newLength)
{
    if (m_listBase == kNoElements)
        return;
    const uint32_t oldLength = m_length;
    m_length = newLength;
    if (!isDense()) {
        truncateSparse(newLength);
        return;
    }
    // An array with neither entries nor length just notes the new length, so new Array(n) stores
    // no holes however large n is.
    if (m_list.length() == 0 && oldLength == 0)
        return;
    if (newLength < oldLength) {
        truncateDense(newLength);
        return;
    }
    if (newLength == oldLength)
        return;
    // Growing pads the run with holes until it ends at the new length: base 2 and length 10 make 8
    // entries.
    const uint64_t runLength = uint64_t(newLength) - uint32_t(m_listBase);
    if (!staysDense(runLength, m_filled)) {
        convertToSparse();
        return;
    }
    m_list.setLength(uint32_t(runLength));
}

void ArrayObject::truncateDense(uint32_t newLength)
{
    const uint32_t base = uint32_t(m_listBase);
    if (newLength <= base) {
        m_list.clear();
        m_listBase = 0;
        m_filled = 0;
        return;
    }
    // A new length at or past the end of the run drops holes that were not stored, so the list
    // needs no change.
    if (newLength - base < m_list.length()) {
        m_list.setLength(newLength - base);
        recountFilled();
    }
}

// Removed slots keep their place, so the walk over the slots may remove.
void ArrayObject::truncateSparse(uint32_t newLength)
{
    AtomHashTable* table = dynamicTable();
    if (!table)
        return;
    // Keys and values alternate in the table's atoms, hence the step of 2. Names that are no
    // indices stay, and raising the length removes nothing.
    for (uint32_t slot = 0; slot < table->capacity(); slot += 2) {
        const Atom key = liveKey(table->atoms()[slot]);
        uint32_t index;
        if (key != 0 && isArrayIndexName(key, index) && index >= newLength)
            table->remove(key);
    }
}

void ArrayObject::recountFilled()
{
    uint32_t filled = 0;
    const uint32_t n = m_list.length();
    for (uint32_t i = 0; i < n; ++i)
        filled += m_list.get(i) != 0 ? 1 : 0;
    m_filled = filled;
}

void ArrayObject::resetRunWhenEmpty()
{
    if (m_list.length() == 0)
        m_listBase = 0;
}

// ---- The natives of the ends -----------------------------------------------------------

uint32_t ArrayObject::push(const Atom* args, uint32_t argc)
{
    if (argc < 1)
        return getLength();
    if (!isDense())
        return pushSlowly(args, argc);
    const uint32_t n = m_list.length();
    // Holes that the length covers but the list does not store. With length 10, base 0 and 4
    // entries the gap is 6; the list is padded to 10 entries so that the first argument lands at
    // index 10.
    const uint32_t gap = m_length - (n + uint32_t(m_listBase));
    if (gap != 0) {
        const uint64_t runLength = uint64_t(m_length) - uint32_t(m_listBase) + argc;
        if (!staysDense(runLength, uint64_t(m_filled) + argc)) {
            convertToSparse();
            return pushSlowly(args, argc);
        }
        m_list.setLength(n + gap);
    }
    m_list.insertArray(m_list.length(), args, argc);
    m_filled += argc;
    m_length += argc;
    return getLength();
}

uint32_t ArrayObject::pushSlowly(const Atom* args, uint32_t argc)
{
    for (uint32_t i = 0; i < argc; ++i)
        setIndexed(getLength(), args[i]);
    return getLength();
}

Atom ArrayObject::pop()
{
    const uint32_t length = getLength();
    if (length == 0)
        return undefinedAtom;
    if (!isDense()) {
        const Atom value = getByIndex(length - 1);
        setLength(length - 1);
        return value;
    }
    Atom value = undefinedAtom;
    // If the run ends short of the length, the last element is a hole that is not stored, and
    // shrinking the length is enough.
    if (uint64_t(uint32_t(m_listBase)) + m_list.length() == length) {
        const Atom entry = m_list.removeLast();
        resetRunWhenEmpty();
        if (entry != 0) {
            --m_filled;
            value = entry;
        }
    }
    m_length = length - 1;
    return value;
}

uint32_t ArrayObject::unshift(const Atom* args, uint32_t argc)
{
    if (argc < 1)
        return getLength();
    if (!isDense())
        return unshiftSlowly(args, argc);
    if (m_listBase != 0) {
        const uint64_t runLength = uint64_t(m_list.length()) + argc + uint32_t(m_listBase);
        if (!staysDense(runLength, uint64_t(m_filled) + argc)) {
            convertToSparse();
            return unshiftSlowly(args, argc);
        }
        // Holes in the space below the base bring the base to 0, so that the arguments can go in
        // at position 0.
        m_list.insert(0, 0, uint32_t(m_listBase));
        m_listBase = 0;
    }
    m_list.insertArray(0, args, argc);
    m_filled += argc;
    m_length += argc;
    return getLength();
}

// Holes become present undefined elements, or the values of prototypes.
uint32_t ArrayObject::unshiftSlowly(const Atom* args, uint32_t argc)
{
    const uint32_t length = getLength();
    // From the top down, as an upward walk would overwrite elements that are still to be moved.
    for (uint32_t i = length; i > 0; --i)
        setIndexed(i - 1 + argc, getByIndex(i - 1));
    for (uint32_t i = 0; i < argc; ++i)
        setIndexed(i, args[i]);
    setLength(length + argc);
    return getLength();
}

uint32_t ArrayObject::clampPosition(int32_t index, uint32_t length)
{
    // Negative positions count from the end: with length 5, -1 gives 4 and -9 gives 0, while 12
    // gives 5.
    if (index < 0)
        return uint32_t(std::max<int64_t>(int64_t(length) + index, 0));
    return std::min(uint32_t(index), length);
}

void ArrayObject::insertAt(int32_t index, Atom element)
{
    const uint32_t length = getLengthProperty();
    const uint32_t pos = clampPosition(index, length);
    const uint32_t base = uint32_t(m_listBase);
    // The place just behind the run is valid for an insertion; removeAt needs an existing entry
    // and therefore tests with <.
    if (isDense() && base <= pos && uint64_t(pos) <= uint64_t(base) + m_list.length()) {
        m_list.insert(pos - base, element, 1);
        ++m_filled;
        ++m_length;
        return;
    }
    for (uint32_t i = length; i > pos; --i)
        setByIndex(i, getByIndex(i - 1));
    setByIndex(pos, element);
    setLengthProperty(length + 1);
}

Atom ArrayObject::removeAt(int32_t index)
{
    const uint32_t length = getLengthProperty();
    if (length == 0)
        return undefinedAtom;
    const uint32_t pos = clampPosition(index, length);
    const uint32_t base = uint32_t(m_listBase);
    if (isDense() && base <= pos && uint64_t(pos) < uint64_t(base) + m_list.length()) {
        const Atom entry = m_list.removeAt(pos - base);
        --m_length;
        resetRunWhenEmpty();
        if (entry == 0)
            return undefinedAtom;
        --m_filled;
        return entry;
    }
    if (pos == length)
        return undefinedAtom;
    const Atom value = getByIndex(pos);
    for (uint32_t i = pos + 1; i < length; ++i)
        setByIndex(i - 1, getByIndex(i));
    // The elements above pos have moved one index down, which leaves a second copy of the last one
    // at the old end.
    deleteByIndex(length - 1);
    setLengthProperty(length - 1);
    return value;
}

// ---- Dense fast paths ----------------------------------------------------------------------

ArrayObject* ArrayObject::trySpliceDense(uint32_t start, uint32_t insertCount, uint32_t deleteCount, ArrayObject* args,
                                         uint32_t argsOffset)
{
    // args must have base 0, since argsOffset is used as a position in its list. The checks change
    // nothing, so after a null result the caller still has both arrays as they were.
    if (!args || !args->isDense() || args->m_listBase != 0 || !isDense())
        return nullptr;
    const uint32_t base = uint32_t(m_listBase);
    const uint64_t end = uint64_t(base) + m_list.length();
    if (start < base || start > end || uint64_t(start) + deleteCount > end)
        return nullptr;
    const uint32_t rel = start - base;
    ArrayObject* removed = ArrayClass::of(toplevel())->newArray(deleteCount);
    // The deleted entries are copied out before the list changes. For [a, b, c, d] with start 1,
    // two deleted and x inserted, removed is [b, c], the run becomes [a, x, d] and the length 4 +
    // 1 - 2 = 3.
    removed->m_list.splice(0, deleteCount, 0, m_list, rel);
    removed->recountFilled();
    removed->m_length = deleteCount;
    const uint32_t argsLength = args->m_list.length();
    const uint32_t available = argsLength > argsOffset ? argsLength - argsOffset : 0;
    const uint32_t inserted = std::min(insertCount, available);
    if (inserted == 0)
        m_list.splice(rel, 0, deleteCount, static_cast<const Atom*>(nullptr));
    else
        m_list.splice(rel, inserted, deleteCount, args->m_list, argsOffset);
    // Deleted and inserted entries may be holes, so the count cannot be derived from the two
    // numbers.
    recountFilled();
    m_length = m_length + inserted - deleteCount;
    resetRunWhenEmpty();
    return removed;
}

bool ArrayObject::tryConcatDense(ArrayObject* source)
{
    if (!isDense() || !source->isDense())
        return false;
    // A subclass's length accessor may report something other than the field, and the run is laid
    // out by the field.
    if (m_length != getLengthProperty() || source->m_length != source->getLengthProperty())
        return false;
    const uint32_t sourceLength = source->m_length;
    const uint32_t sourceFilled = source->m_filled;
    const uint32_t sourceRun = source->m_list.length();
    const uint64_t total = uint64_t(m_length) + sourceLength;
    if (total > kLargestIndexValue || !staysDense(total, uint64_t(m_filled) + sourceFilled)) {
        convertToSparse();
        return false;
    }
    const uint32_t runEnd = m_list.length() + uint32_t(m_listBase);
    // The holes between the two runs: with length 5 and a run ending at 3 here, and a source run
    // starting at 2, they are 2 + 2 = 4.
    const uint32_t gap = (m_length > runEnd ? m_length - runEnd : 0) + uint32_t(source->m_listBase);
    m_list.setLength(m_list.length() + gap);
    m_list.splice(m_list.length(), sourceRun, 0, source->m_list, 0);
    m_filled += sourceFilled;
    m_length += sourceLength;
    return true;
}

// A run that would start at 2^31 or beyond goes to the table instead.
bool ArrayObject::tryReverseDense()
{
    if (!isDense())
        return false;
    if (m_list.length() == 0)
        return true;
    // The holes behind the run become those before it: with length 10 and entries at 2 to 4 the
    // new base is 10 - 5 = 5, and the entries end up at 5 to 7.
    const uint32_t newBase = m_length - (uint32_t(m_listBase) + m_list.length());
    if (newBase >= kDenseIndexLimit) {
        convertToSparse();
        return false;
    }
    m_list.reverse();
    m_listBase = int32_t(newBase);
    return true;
}

bool ArrayObject::tryShiftDense(Atom& value)
{
    if (!isDense() || m_length == 0 || m_length != getLengthProperty())
        return false;
    value = undefinedAtom;
    // Index 0 is a hole that is not stored, so lowering the base shifts the whole run without
    // touching an entry.
    if (m_listBase > 0) {
        --m_listBase;
    } else if (m_list.length() != 0) {
        const Atom entry = m_list.removeAt(0);
        if (entry != 0) {
            --m_filled;
            value = entry;
        }
    }
    --m_length;
    return true;
}

bool ArrayObject::tryUnshiftArrayDense(ArrayObject* source)
{
    if (!isDense() || !source->isDense())
        return false;
    if (m_length != getLengthProperty() || source->m_length != source->getLengthProperty())
        return false;
    const uint32_t sourceLength = source->m_length;
    const uint32_t sourceRun = source->m_list.length();
    const uint32_t sourceFilled = source->m_filled;
    const int32_t sourceBase = source->m_listBase;
    // The holes between the source's last entry and the first one here. With a source of length 5
    // holding entries 1 and 2, and base 3 here, that is 3 + 5 - 1 - 2 = 5, so the own run then
    // starts at index 8.
    const uint64_t gap = uint64_t(uint32_t(m_listBase)) + sourceLength - uint32_t(sourceBase) - sourceRun;
    const uint64_t runLength = uint64_t(m_list.length()) + gap + sourceRun;
    if (gap != 0 && !staysDense(runLength, uint64_t(m_filled) + sourceFilled)) {
        convertToSparse();
        return false;
    }
    // A copy first: the source may be this array.
    const Atom* values = source->copyDenseValues();
    m_list.insert(0, 0, uint32_t(gap));
    if (values)
        m_list.insertArray(0, values, sourceRun);
    m_listBase = sourceBase;
    m_filled += sourceFilled;
    m_length += sourceLength;
    return true;
}

Atom* ArrayObject::copyDenseValues() const
{
    const uint32_t n = m_list.length();
    if (n == 0)
        return nullptr;
    // Allocated as a block that contains pointers, so that the collector follows the atoms in the
    // copy while the list is being changed.
    auto* values = static_cast<Atom*>(gc()->allocate(size_t(n) * sizeof(Atom), TVgc::GC::ContainsPointers));
    for (uint32_t i = 0; i < n; ++i)
        values[i] = m_list.get(i);
    return values;
}

// ---- Debugging ---------------------------------------------------------------------------

void ArrayObject::debugFormat(TextWriter& writer) const { writer.writeString("[]@").writeHex(toAtom()); }

} // namespace razuvez
