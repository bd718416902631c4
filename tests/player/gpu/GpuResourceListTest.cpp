// The renderer's list of cached resources within its byte budget: a node
// added over the budget evicts the least recently used ones, calling each
// owner back, but never itself; clearing calls every owner back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player/gpu/GpuResourceList.h"

namespace coreplayer {
namespace {

struct BudgetNode : GpuResourceNode {
    std::string name;
};

// The second argument is the node's user pointer, here the test's vector of names. The downcast
// holds because these tests list only BudgetNode objects.
void recordEviction(GpuResourceNode& node, void* evicted)
{
    static_cast<std::vector<std::string>*>(evicted)->push_back(static_cast<BudgetNode&>(node).name);
}

std::vector<std::string> listedNames(const GpuResourceList& list, const std::vector<std::unique_ptr<BudgetNode>>& nodes)
{
    std::vector<std::string> names;
    for (const auto& node : nodes) {
        // A node that has left the list no longer points to it. Names come out in the order of
        // creation, not of use, so a touched node keeps its place in the expected names.
        if (node->list() == &list)
            names.push_back(node->name);
    }
    return names;
}

TEST(GpuResourceList, ANodeOverTheBudgetEvictsTheOldestButNeverItself)
{
    struct Case {
        const char* name;
        uint64_t limit;
        std::vector<uint64_t> sizes;
        // Used again after all were added, before the last one.
        int32_t touched;
        std::vector<std::string> evicted;
        std::vector<std::string> kept;
    };
    // A total equal to the limit is allowed: 30 + 30 + 40 stays, while 41 makes 101 and drops node
    // 0, leaving 71. In the touched case 90 + 40 = 130; node 0 was just used, so node 1 goes and
    // exactly 100 remains.
    const Case cases[] = {
        {"within the budget", 100, {30, 30, 40}, -1, {}, {"0", "1", "2"}},
        {"one over evicts the oldest", 100, {30, 30, 41}, -1, {"0"}, {"1", "2"}},
        {"a node larger than the budget stays alone", 100, {30, 30, 500}, -1, {"0", "1"}, {"2"}},
        {"use keeps a node", 100, {30, 30, 30, 40}, 0, {"1"}, {"0", "2", "3"}},
        {"the default budget", GpuResourceList::kDefaultLimit, {600000, 400000, 1}, -1, {"0"}, {"1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuResourceList list;
        // The default case leaves the limit alone, so it checks the value a new list starts with.
        if (c.limit != GpuResourceList::kDefaultLimit)
            list.setLimit(c.limit);
        std::vector<std::string> evicted;
        // Declared after the vector of names, so the nodes are destroyed first and their user
        // pointers stay valid for as long as they live.
        std::vector<std::unique_ptr<BudgetNode>> nodes;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            auto node = std::make_unique<BudgetNode>();
            node->name = std::to_string(i);
            node->size = c.sizes[i];
            node->removalCallback = recordEviction;
            node->user = &evicted;
            nodes.push_back(std::move(node));
        }
        for (size_t i = 0; i < nodes.size(); ++i) {
            // The touch comes just before the last add, the one that overflows the budget; -1
            // means no touch.
            if (i + 1 == nodes.size() && c.touched >= 0)
                list.moveToFront(*nodes[size_t(c.touched)]);
            list.addToFront(*nodes[i]);
        }
        EXPECT_EQ(evicted, c.evicted);
        EXPECT_EQ(listedNames(list, nodes), c.kept);
        // The list's running total must equal the sizes of the nodes still listed, so an eviction
        // has to subtract what its node added.
        uint64_t total = 0;
        for (const auto& node : nodes)
            total += node->list() ? node->size : 0;
        EXPECT_EQ(list.totalSize(), total);
        // The newest node is in front even when it alone exceeds the limit, as with 500 against
        // 100.
        EXPECT_EQ(list.front(), nodes.back().get());
    }
}

TEST(GpuResourceList, ClearingCallsEveryOwnerBackNewestFirst)
{
    GpuResourceList list;
    std::vector<std::string> evicted;
    BudgetNode nodes[3];
    for (int32_t i = 0; i < 3; ++i) {
        nodes[i].name = std::to_string(i);
        nodes[i].size = 10;
        nodes[i].removalCallback = recordEviction;
        nodes[i].user = &evicted;
        list.addToFront(nodes[i]);
    }
    list.clear();
    // Eviction by budget would begin with the oldest, "0"; the reversed order shows that these
    // calls come from clear(), which starts at the front.
    EXPECT_EQ(evicted, (std::vector<std::string>{"2", "1", "0"}));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.totalSize(), 0u);
    EXPECT_EQ(nodes[0].list(), nullptr);
}

} // namespace
} // namespace coreplayer
