/*
 * Holds the pairs of one shared interface slot and dispatches through them. A stub is created with
 * room for its pairs, filled by its creator and sorted; from then on enter searches it at each
 * call.
 */
#include "vm/exec/InterfaceTableStub.h"

#include <new>

#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/InterfaceDispatch.h"

namespace razuvez {

namespace {

// ceil((9^k - 4^k) / (5 * 4^(k-1))) for k = 1 to 26.
constexpr uint32_t kGaps[] = {1,      4,       9,       20,      46,       103,      233,      525,      1182,
                              2660,   5985,    13467,   30301,   68178,    153401,   345152,   776591,   1747331,
                              3931496, 8845866, 19903198, 44782196, 100759940, 226709866, 510097200, 1147718700};
constexpr int32_t kGapCount = int32_t(sizeof kGaps / sizeof kGaps[0]);

int32_t firstGapIndex(int32_t count)
{
    // Picks the largest gap below count, since a wider one has no pairs to compare: count 10
    // starts with gap 9, count 9 with gap 4.
    int32_t g = kGapCount - 1;
    while (g > 0 && kGaps[g] >= uint32_t(count))
        --g;
    return g;
}

} // namespace

InterfaceTableStub* InterfaceTableStub::create(TVgc::GC* gc, DispatchTable* owner, int32_t count)
{
    // One pair is already part of the object, so only the others need extra room: count 3 adds
    // two.
    const size_t extra = count > 1 ? size_t(count - 1) * sizeof(Pair) : 0;
    void* memory = gc->allocateExtra(sizeof(InterfaceTableStub), extra,
                                     TVgc::GC::Zero | TVgc::GC::Finalize | TVgc::GC::ContainsPointers |
                                         TVgc::GC::ExactTrace);
    return new (memory) InterfaceTableStub(owner, count);
}

void InterfaceTableStub::sortByIid()
{
    for (int32_t g = firstGapIndex(m_count); g >= 0; --g) {
        const int32_t gap = int32_t(kGaps[g]);
        for (int32_t i = gap; i < m_count; ++i) {
            const Pair moving = m_pairs[i];
            int32_t j = i;
            for (; j >= gap && m_pairs[j - gap].iid > moving.iid; j -= gap)
                m_pairs[j] = m_pairs[j - gap];
            m_pairs[j] = moving;
        }
    }
}

uint32_t InterfaceTableStub::methodIndexOf(uintptr_t iid) const
{
    int32_t low = 0;
    int32_t high = m_count - 1;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        // There is no test for equality, so the iid must be in the table; one above all pairs
        // would get the last pair's index.
        if (m_pairs[middle].iid < iid)
            low = middle + 1;
        else
            high = middle;
    }
    return uint32_t(m_pairs[low].methodIndex);
}

uintptr_t InterfaceTableStub::enter(void* callee, int32_t argc, uintptr_t* args, uintptr_t iid)
{
    auto* stub = static_cast<InterfaceTableStub*>(callee);
    auto* receiver = reinterpret_cast<VmObject*>(args[0]);
    // The stub may be inherited from a base class, so the environment comes from the receiver's
    // table, not the owner's.
    void* env = InterfaceDispatch::contentOf(receiver->dispatchTable()->methodEnv(stub->methodIndexOf(iid)));
    return InterfaceDispatch::entryOf(env)(env, argc, args, iid);
}

} // namespace razuvez
