/*
 * Fills a rooted table with string keys and values, collects with the roots as the only source of
 * references, and checks that every string survived. The String pointers kept in the vectors serve
 * just to ask afterwards which objects died; they must not keep anything alive.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "VmCoreFixture.h"
#include "vm/core/AtomHashTable.h"
#include "vm/core/HeapHashtable.h"
#include "vm/core/String.h"

namespace razuvez {
namespace {

class AtomHashTableTraceTest : public VmCoreFixture {
protected:
    void SetUp() override
    {
        VmCoreFixture::SetUp();
        root.emplace(gc, &holder, sizeof holder);
        holder = HeapHashtable::create(gc, 2);
    }
    void TearDown() override
    {
        root.reset();
        VmCoreFixture::TearDown();
    }

    HeapHashtable* holder = nullptr;
    std::optional<TVgc::GCRoot> root;
};

// The atoms are marked in slices of 250; keys and values in every slice of a
// table of a few thousand atoms must survive through the table alone.
TEST_F(AtomHashTableTraceTest, KeysAndValuesOfEverySliceSurviveARootsOnlyCollection)
{
    // An entry has two atoms, so 125 entries hold 250, one slice's worth, and 124 stay just below;
    // 400 need several slices.
    const int kEntries[] = {1, 124, 125, 400};
    for (int entries : kEntries) {
        SCOPED_TRACE(entries);
        // The root covers the field, so the new table is protected and the previous one is let go.
        holder = HeapHashtable::create(gc, 2);
        std::vector<String*> keys, values;
        for (int i = 0; i < entries; ++i) {
            const std::string text = std::to_string(entries) + "k" + std::to_string(i);
            keys.push_back(core->newStringLatin1(text.data(), int32_t(text.size())));
            values.push_back(core->newStringLatin1(text.data(), int32_t(text.size())));
            holder->table().put(keys.back()->toAtom(), values.back()->toAtom());
        }
        collectFromRootsOnly();
        // Losses are summed so that a broken slice yields one number instead of hundreds of
        // messages.
        int lost = 0;
        for (int i = 0; i < entries; ++i)
            lost += isDead(keys[i]) + isDead(values[i]);
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(holder->table().get(keys.back()->toAtom()), values.back()->toAtom());
    }
}

} // namespace
} // namespace razuvez
