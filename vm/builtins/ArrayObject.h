#pragma once

// An instance of Array or of a subclass. Elements live in one of two stores:
// a dense run of atoms (entry i is index listBase + i, the word 0 a hole), or,
// once the run would be too empty or too long, the dynamic-property table
// under their keys, for the rest of the array's life. Every other part of
// the VM reaches elements through the indexed operations below.

#include <cstdint>

#include "vm/core/AtomList.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class Multiname;

class ArrayObject : public VmObject {
public:
    // Values of the run base that are no index.
    static constexpr int32_t kSparse = -1;
    // Sealed subclasses under the modern rules hold no elements at all.
    static constexpr int32_t kNoElements = -2;
    // A run up to this long stays dense however empty it is.
    static constexpr uint64_t kAlwaysDenseLength = 32;
    // Indices from here on are kept in the table.
    static constexpr uint32_t kDenseIndexLimit = 0x80000000;
    // Never an element index and never counted into the length.
    static constexpr uint32_t kNotAnIndex = 0xffffffff;

    // A run reserving room for capacityHint entries; no elements are
    // possible when the instance Traits are sealed.
    ArrayObject(DispatchTable* dispatchTable, VmObject* delegate, uint32_t capacityHint);
    // A dense array of copies of the values; none may be 0.
    ArrayObject(DispatchTable* dispatchTable, VmObject* delegate, const Atom* values, uint32_t count);
    ~ArrayObject() override;

    // Whether a run of `length` entries with `filled` elements stays dense.
    static bool staysDense(uint64_t length, uint64_t filled);

    // ---- Overrides of the object operations, in slot order -------------------

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    size_t approximateSize() override;
    Atom getByAtom(Atom name) override;
    void setByAtom(Atom name, Atom value) override;
    bool deleteByAtom(Atom name) override;
    bool hasByAtom(Atom name) override;
    bool isEnumerableByAtom(Atom name) override;
    Atom getByIndex(uint32_t index) override;
    void setByIndex(uint32_t index, Atom value) override;
    bool deleteByIndex(uint32_t index) override;
    bool hasByIndex(uint32_t index) override;
    // Positions 1..n are the run's entries, later ones the table's shifted by n.
    Atom nameAtIndex(int32_t index) override;
    Atom valueAtIndex(int32_t index) override;
    int32_t nextIndex(int32_t index) override;
    ArrayObject* asArrayObject() override { return this; }
    // The length field for Array's own instances; subclasses go through the
    // public "length" property, so that an overriding accessor is honoured.
    uint32_t getLengthProperty() override;
    void setLengthProperty(uint32_t length) override;
    void debugFormat(TextWriter& writer) const override;
    bool findOwnDynamic(Atom name, Atom& value) override;

    // ---- Operations added by arrays -------------------------------------------

    virtual uint32_t getLength() const { return m_length; }
    // Truncation drops the elements at and above the new length; growth
    // keeps a dense array dense only while the density rule holds.
    virtual void setLength(uint32_t newLength);
    // The removed elements, or null when the splice is not a dense one (then
    // nothing has changed). args: the splice's arguments, values from
    // argsOffset on.
    virtual ArrayObject* trySpliceDense(uint32_t start, uint32_t insertCount, uint32_t deleteCount, ArrayObject* args,
                                        uint32_t argsOffset);

    // ---- Dense fast paths (false: not done; at most a conversion happened) ---

    bool tryConcatDense(ArrayObject* source);
    bool tryReverseDense();
    bool tryShiftDense(Atom& value);
    bool tryUnshiftArrayDense(ArrayObject* source);
    // A conservatively scanned block with copies of the run's entries (its
    // length is listLength()), or null when the run is empty. The values stay
    // counted by the array, which must outlive the block's use.
    Atom* copyDenseValues() const;

    // ---- The one element store and the change of stores --------------------

    void setIndexed(uint32_t index, Atom value);
    void convertToSparse();

    // ---- Natives of the ends (receiver, arguments) ---------------------------

    uint32_t push(const Atom* args, uint32_t argc);
    Atom pop();
    uint32_t unshift(const Atom* args, uint32_t argc);
    void insertAt(int32_t index, Atom element);
    Atom removeAt(int32_t index);

    // ---- State ---------------------------------------------------------------

    bool isDense() const { return m_listBase >= 0; }
    int32_t listBase() const { return m_listBase; }
    uint32_t listLength() const { return m_list.length(); }
    uint32_t filledCount() const { return m_filled; }

protected:
    // The sealed-subclass variant keeps the same fields but starts dense.
    void makeDense() { m_listBase = 0; }

private:
    // Where the name is an array index (integer, canonical decimal string or
    // integral number), its value.
    bool isArrayIndexName(Atom name, uint32_t& index) const;
    bool isLengthName(Atom name) const;
    // The table key of an element index; 0 when not creating and the decimal
    // string was never interned (no table can hold it then).
    Atom elementKey(uint32_t index, bool create) const;
    bool isOwnArray() const;
    Multiname publicLengthName() const;
    // The run entry's index relative to the run (wrapping), and whether the
    // run holds it.
    uint32_t relative(uint32_t index) const { return index - uint32_t(m_listBase); }
    bool runHolds(uint32_t index) const { return isDense() && relative(index) < m_list.length(); }

    bool findDense(Atom name, Atom& value);
    Atom readIndexFromTables(uint32_t index);
    void clearEntry(uint32_t rel);
    void storeInRun(uint32_t rel, Atom value);
    bool extendRunDownward(uint32_t index, Atom value);
    bool extendRunWithGap(uint32_t rel, Atom value);
    void storeInTable(uint32_t index, Atom value);
    void truncateSparse(uint32_t newLength);
    void truncateDense(uint32_t newLength);
    void recountFilled();
    void resetRunWhenEmpty();
    uint32_t pushSlowly(const Atom* args, uint32_t argc);
    uint32_t unshiftSlowly(const Atom* args, uint32_t argc);
    // pos as insertAt and removeAt take it: counted from the end when negative.
    static uint32_t clampPosition(int32_t index, uint32_t length);
    [[noreturn]] void throwNoElements(uint32_t index) const;

    bool m_storageReady = false;
    AtomList m_list;
    int32_t m_listBase = 0;
    uint32_t m_filled = 0;
    uint32_t m_length = 0;
};

} // namespace razuvez
