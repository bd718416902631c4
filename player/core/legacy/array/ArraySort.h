#pragma once

// The sort of the older engine's arrays: a copy of the element values on
// the collector's scratch stack, which every mark scans and every reap pins
// from (a script comparison may empty the array and collect), a permutation
// of their indices sorted by quicksort, the built-in, field or script
// comparison, and the answer: 0 when UNIQUESORT finds two equal
// elements, the sorted indices for RETURNINDEXEDARRAY, else the array
// itself with its moved elements stored back.
//
// The quicksort takes the median of the first, middle and last entries as
// its pivot, recurses into the smaller side and loops on the larger, so
// sorted and reversed input take n log n steps and the stack stays log n
// deep.

#include <cstdint>
#include <vector>

#include "player/core/player/ScriptAtom.h"
#include "vm/gc/ScratchStack.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;

class ArraySort {
public:
    enum Option : uint32_t {
        kCaseInsensitive = 1,
        kDescending = 2,
        kUniqueSort = 4,
        kReturnIndexedArray = 8,
        kNumeric = 16,
    };
    struct Field {
        ScriptAtom name;
        uint32_t options;
    };
    // Arrays longer than this are not sorted.
    static constexpr int64_t kMaxElements = int64_t(1) << 29;

    ArraySort(CorePlayer& player, ScriptObject* array, uint32_t options);
    ~ArraySort();
    ArraySort(const ArraySort&) = delete;
    ArraySort& operator=(const ArraySort&) = delete;

    // Called with (a, b), its answer taken as a number.
    void setComparison(ScriptObject* function) { m_function = function; }
    // sortOn's fields; perFieldDescending when each field's own bits say.
    void setFields(std::vector<Field> fields, bool perFieldDescending);
    // Undefined when the array is too long to sort.
    ScriptAtom run();

    // -1, 0 or 1 (text differences as they are) by the option bits.
    static int32_t compareValues(CorePlayer& player, ScriptAtom a, ScriptAtom b, uint32_t options);

private:
    int32_t compare(uint32_t a, uint32_t b);
    int32_t compareBuiltIn(uint32_t a, uint32_t b);
    int32_t compareFields(ScriptAtom a, ScriptAtom b);
    // A field's bits, DESCENDING only where each field says it.
    uint32_t fieldOptions(const Field& field) const;
    void quicksort(int32_t first, int32_t last);
    // Partitions around the median of three; the pivot's final place.
    int32_t partition(int32_t first, int32_t last);
    void choosePivot(int32_t first, int32_t last);

    CorePlayer& m_player;
    ScriptObject* m_array;
    uint32_t m_options;
    ScriptObject* m_function = nullptr;
    bool m_isSortOn = false;
    bool m_perFieldDescending = false;
    std::vector<Field> m_fields;
    // The copies of the elements on the scratch stack, popped at the end.
    ScriptAtom* m_values = nullptr;
    TVgc::ScratchMark m_valuesMark;
    std::vector<uint32_t> m_order;
};

} // namespace coreplayer
