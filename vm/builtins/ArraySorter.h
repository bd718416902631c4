#pragma once

// One run of Array.sort or sortOn over any object with a length and indexed
// properties. The run reads every element once into a value list, moves
// undefined elements and holes behind the others, sorts an array of
// positions with an iterative quicksort that compares through the list, and
// writes the result back once: a comparison that throws leaves the object
// as it was. The whole run happens in the constructor; the destructor gives
// back the scratch memory of long runs.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/AtomList.h"
#include "vm/gc/ScratchStack.h"

namespace razuvez {

class ArrayObject;
class String;
class Toplevel;
class VmCore;
class VmObject;

class ArraySorter {
public:
    // The option bits of sort and sortOn; others are ignored.
    static constexpr uint32_t kCaseInsensitive = 1;
    static constexpr uint32_t kDescending = 2;
    static constexpr uint32_t kUniqueSort = 4;
    static constexpr uint32_t kReturnIndexedArray = 8;
    static constexpr uint32_t kNumeric = 16;

    // Compatibility word bit: a comparison function's fractional answer
    // counts by its sign (older content truncates it to an integer first).
    static constexpr uint16_t kFractionalComparisons = 0x100;

    // Longer objects are given back unsorted.
    static constexpr uint32_t kUnsortedLength = 0x10000000;
    // Up to these counts positions and sortOn fields stay on the machine stack.
    static constexpr uint32_t kStackPositions = 1000;
    static constexpr uint32_t kStackFields = 250;

    struct Field {
        String* name;
        uint32_t options;
    };

    using Compare = int32_t (ArraySorter::*)(uint32_t i, uint32_t j);

    // Array._sort: args are sort's own arguments (a comparison function
    // and/or option bits). Undefined for a receiver that is no object.
    static Atom sort(Toplevel* toplevel, Atom object, ArrayObject* args, uint16_t compatibility);
    // Array._sortOn: names is a name or an Array of names, options the bits
    // or an Array of bits per name.
    static Atom sortOn(Toplevel* toplevel, Atom object, Atom names, Atom options);

    // The run: its answer is the object, a new Array of positions, or 0.
    ArraySorter(Toplevel* toplevel, VmObject* object, uint32_t options, Compare compare, Compare alternate,
                Atom function, const Field* fields, uint32_t fieldCount);
    ~ArraySorter();
    ArraySorter(const ArraySorter&) = delete;
    ArraySorter& operator=(const ArraySorter&) = delete;

    Atom answer() const { return m_answer; }

    void quickSort(uint32_t lo, uint32_t hi);

    // ---- Comparisons of positions i and j ----------------------------------

    int32_t compareStrings(uint32_t i, uint32_t j);
    int32_t compareStringsCaseless(uint32_t i, uint32_t j);
    int32_t compareNumbers(uint32_t i, uint32_t j);
    int32_t compareWithFunction(uint32_t i, uint32_t j);
    int32_t compareWithFunctionIntegral(uint32_t i, uint32_t j);
    int32_t compareReversed(uint32_t i, uint32_t j);
    int32_t compareFields(uint32_t i, uint32_t j);

    // The comparison of a run without a function: by the NUMERIC and
    // CASEINSENSITIVE bits.
    static Compare compareForOptions(uint32_t options);

private:
    void run();
    void allocatePositions(uint32_t length);
    Compare order() const;
    void convertTextKeys(uint32_t length);
    void placeKeys(uint32_t length);
    static constexpr uint64_t kNoPrefix = ~uint64_t(0);
    static uint64_t prefixOf(const String* text);
    bool prefixesDecide(uint32_t i, uint32_t j, int32_t& order) const;
    void partition(uint32_t length, bool oneField);
    void readOneField(uint32_t length);
    void readElements(uint32_t length);
    void moveOut(uint32_t i);
    bool hasEqualNeighbours(uint32_t length);
    Atom positionsArray(uint32_t length) const;
    void writeBack(uint32_t length);
    void swap(uint32_t i, uint32_t j);
    template <typename Order>
    void quickSortBy(uint32_t lo, uint32_t hi, Order compare);
    int32_t compare(uint32_t i, uint32_t j) { return (this->*m_compare)(i, j); }
    Atom valueAt(uint32_t i) const { return m_values.get(m_index[i]); }
    Atom callFunction(uint32_t i, uint32_t j);
    String* textKeyAt(uint32_t i) const;
    String* stringAt(uint32_t i);
    String* caselessStringAt(uint32_t i);
    bool numberAt(uint32_t i, double& number) const;
    int32_t compareFieldValues(VmObject* a, VmObject* b, const Field& field);
    bool hasField(VmObject* object, Atom name);
    [[noreturn]] void throwNotANumber(Atom value);

    Toplevel* m_toplevel;
    VmCore* m_core;
    VmObject* m_object;
    uint32_t m_options;
    Compare m_compare;
    Compare m_alternate;
    Atom m_function;
    const Field* m_fields;
    uint32_t m_fieldCount;
    Atom m_answer = 0;

    // Zones of the positions: below m_undefinedStart the elements to sort,
    // then undefined (or unread) ones, from m_holeStart the holes.
    uint32_t m_undefinedStart = 0;
    uint32_t m_holeStart = 0;
    uint32_t* m_index = nullptr;
    TVgc::ScratchMark m_scratchMark;
    bool m_scratchTaken = false;
    AtomList m_values;
    // Keys of values whose conversion runs no script (all but objects),
    // converted once: the texts of a string order, counted so that the
    // conversions do not fill the zero-count table, indexed like m_values.
    AtomList m_textKeys;
    // Per position, moving with it in the scratch memory, so that the
    // comparisons read memory in the order the quicksort scans it: the
    // texts and their first eight units, or the numbers with a flag each.
    String** m_slotTexts = nullptr;
    uint64_t* m_slotPrefixes = nullptr;
    double* m_slotNumbers = nullptr;
    uint8_t* m_slotIsNumber = nullptr;
    bool m_sortedAreNumbers = false;
    AtomList m_elements;
    uint32_t m_stackIndex[kStackPositions];
};

} // namespace razuvez
