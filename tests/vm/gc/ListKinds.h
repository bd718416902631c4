/*
 * Describes each list type to the typed tests, so that one test body can run on all of them. A
 * trait per kind gives a printable name, the value type, a source of values and the expected
 * capacity, which the helpers in ListFixture.h compute for traced or untraced blocks. The type
 * lists at the end choose which kinds a suite covers, by the operations they share.
 */
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "GCTestObjects.h"
#include "ListFixture.h"
#include "RCTestObjects.h"
#include "vm/gc/DataList.h"
#include "vm/gc/GCList.h"
#include "vm/gc/RCList.h"
#include "vm/gc/UnmanagedPointerList.h"
#include "vm/gc/WeakRefList.h"

namespace TVgc {

// What the shared list tests need to know of each kind: how to make distinct
// values and how much room a block for n entries has.
template <class List>
struct ListKind;

template <>
struct ListKind<GCList<ConservativeNode>> {
    static constexpr const char* kName = "GCList";
    using Value = ConservativeNode*;
    // The index is ignored and each call creates a new object, so a test must keep a value it
    // wants to compare later.
    static Value value(GC* gc, int) { return ConservativeNode::create(gc); }
    static uint32_t capacityFor(uint32_t n) { return tracedCapacityFor(n); }
};

template <>
struct ListKind<RCList<CountedNode>> {
    static constexpr const char* kName = "RCList";
    using Value = CountedNode*;
    static Value value(GC* gc, int i) { return CountedNode::create(gc, nullptr, i); }
    static uint32_t capacityFor(uint32_t n) { return tracedCapacityFor(n); }
};

template <>
struct ListKind<WeakRefList<ConservativeNode>> {
    static constexpr const char* kName = "WeakRefList";
    using Value = ConservativeNode*;
    static Value value(GC* gc, int) { return ConservativeNode::create(gc); }
    // The references are weak, but the block that holds them is sized like that of the other
    // traced lists.
    static uint32_t capacityFor(uint32_t n) { return tracedCapacityFor(n); }
};

template <>
struct ListKind<UnmanagedPointerList<int>> {
    static constexpr const char* kName = "UnmanagedPointerList";
    using Value = int*;
    static Value value(GC*, int i)
    {
        // Static storage gives each index its own address that stays valid across tests. The index
        // must be below 4096; the largest used by the list tests is 699.
        static int targets[4096];
        return &targets[i];
    }
    static uint32_t capacityFor(uint32_t n) { return untracedCapacityFor(n, sizeof(Value)); }
};

template <class T>
struct ListKind<DataList<T>> {
    // Types other than double and int32_t get the last name, so a further element type needs a
    // branch of its own to be told apart.
    static constexpr const char* kName = std::is_same_v<T, double> ? "DataListOfDouble"
                                         : std::is_same_v<T, int32_t> ? "DataListOfInt"
                                                                      : "DataListOfUnsigned";
    using Value = T;
    // Index 0 gives 3 and index 1 gives 6. No index the tests use gives 0, so a stored value can't
    // be mistaken for a zero-filled slot.
    static Value value(GC*, int i) { return T(i + 1) * T(3); }
    static uint32_t capacityFor(uint32_t n) { return untracedCapacityFor(n, sizeof(T)); }
};

// Test names without run-time type names.
struct ListKindNames {
    // GoogleTest calls this with the position of the type in its list, which the name does not
    // need.
    template <class List>
    static std::string GetName(int)
    {
        return ListKind<List>::kName;
    }
};

using AllListKinds = ::testing::Types<GCList<ConservativeNode>, RCList<CountedNode>, WeakRefList<ConservativeNode>,
                                      UnmanagedPointerList<int>, DataList<int32_t>, DataList<uint32_t>, DataList<double>>;
// The kinds with set and insert.
using SettableListKinds = ::testing::Types<GCList<ConservativeNode>, RCList<CountedNode>, UnmanagedPointerList<int>,
                                           DataList<int32_t>, DataList<uint32_t>, DataList<double>>;
// The pointer kinds: add, clear and indexOf.
using PointerListKinds = ::testing::Types<GCList<ConservativeNode>, RCList<CountedNode>,
                                            WeakRefList<ConservativeNode>, UnmanagedPointerList<int>>;

} // namespace TVgc
