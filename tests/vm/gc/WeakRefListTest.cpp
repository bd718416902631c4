#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GCTestObjects.h"
#include "ListFixture.h"
#include "RootedFixture.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/WeakRefList.h"

namespace TVgc {
namespace {

class WeakRefListTest : public RootedFixture<ListFixture, 16> {
protected:
    // Objects whose letter is upper-case are kept by the root, the others die
    // at the next collection; a '.' stands for a null entry.
    std::vector<ConservativeNode*> objectsFor(const std::string& pattern)
    {
        std::vector<ConservativeNode*> objects;
        for (size_t i = 0; i < pattern.size(); ++i) {
            ConservativeNode* object = pattern[i] == '.' ? nullptr : ConservativeNode::create(gc);
            if (std::isupper(static_cast<unsigned char>(pattern[i])))
                slots[i] = object;
            objects.push_back(object);
        }
        return objects;
    }
};

TEST_F(WeakRefListTest, EntriesReadNullOnceTheirObjectWasCollected)
{
    std::vector<ConservativeNode*> objects = objectsFor("AbC");
    WeakRefList<ConservativeNode> list(gc, 0);
    GCRoot listRoot(gc, &list, sizeof list);
    for (ConservativeNode* object : objects)
        list.add(object);

    collectFromRootsOnly();
    EXPECT_EQ(list.get(0), objects[0]);
    EXPECT_EQ(list.get(1), nullptr) << "the list did not keep it alive";
    EXPECT_TRUE(isDead(objects[1]));
    EXPECT_EQ(list.last(), objects[2]);
    EXPECT_EQ(list.indexOf(nullptr), 1);
    EXPECT_EQ(list.indexOf(objects[2]), 2);
}

TEST_F(WeakRefListTest, RemoveCollectedKeepsTheOrderOfTheLiveEntries)
{
    struct Case {
        const char* pattern;
        uint32_t dropped;
    };
    // The first case is the second of three referents collected.
    for (const Case& c : {Case{"AbC", 1}, Case{"ABC", 0}, Case{"abc", 3}, Case{"aBcD.E", 3}, Case{"", 0}}) {
        SCOPED_TRACE(c.pattern);
        std::vector<ConservativeNode*> objects = objectsFor(c.pattern);
        WeakRefList<ConservativeNode> list(gc, 0);
        GCRoot listRoot(gc, &list, sizeof list);
        for (ConservativeNode* object : objects)
            list.add(object);

        collectFromRootsOnly();
        EXPECT_EQ(list.removeCollected(), c.dropped);
        std::vector<ConservativeNode*> expected;
        for (size_t i = 0; i < objects.size(); ++i) {
            if (std::isupper(static_cast<unsigned char>(c.pattern[i])))
                expected.push_back(objects[i]);
        }
        ASSERT_EQ(list.length(), expected.size());
        for (uint32_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(list.get(i), expected[i]) << i;
        std::fill(std::begin(slots), std::end(slots), nullptr);
    }
}

TEST_F(WeakRefListTest, AddAllAppendsCollectedEntriesAsNull)
{
    std::vector<ConservativeNode*> objects = objectsFor("AbC");
    WeakRefList<ConservativeNode> from(gc, 0);
    GCRoot fromRoot(gc, &from, sizeof from);
    for (ConservativeNode* object : objects)
        from.add(object);
    collectFromRootsOnly();

    WeakRefList<ConservativeNode> to(gc, 0);
    to.add(objects[2]);
    to.addAll(from);
    ASSERT_EQ(to.length(), 4u);
    EXPECT_EQ(to.get(1), objects[0]);
    EXPECT_EQ(to.get(2), nullptr);
    EXPECT_EQ(to.get(3), objects[2]);

    to.addAll(to);
    EXPECT_EQ(to.length(), 8u) << "adding a list to itself takes its entries once";
}

TEST_F(WeakRefListTest, OneWeakReferenceServesEveryEntryOfAnObject)
{
    ConservativeNode* object = ConservativeNode::create(gc);
    WeakRefList<ConservativeNode> list(gc, 0);
    list.add(object);
    list.add(object);
    const GCWeakRef* const* entries = tracedHeaderOf(list).data->entries<GCWeakRef*>();
    EXPECT_EQ(entries[0], gc->weakRefFor(object));
    EXPECT_EQ(entries[1], entries[0]);
    EXPECT_EQ(list.removeLast(), object);
}

} // namespace
} // namespace TVgc
