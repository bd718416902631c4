/*
 * Checks that a collection removes unreferenced namespaces from the intern table without cutting
 * the probe chains of those that survive. The tests intern a mix of held and forgotten namespaces,
 * call collectFromRootsOnly, then look the survivors up again and compare pointers. Counts and
 * capacities are read before and after, so lost, duplicated or moved entries show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NamingFixture.h"
#include "vm/core/NamespaceInternTable.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
namespace {

// Namespaces of one URI share their start slot whatever their kind and
// version, so interning several makes one probe chain.
class NamespacePresweepTest : public NamingFixture {
protected:
    // Interned and forgotten: only the table refers to it.
    __attribute__((noinline)) void internAndForget(const char* uri, Namespace::Kind kind, int32_t version)
    {
        // The result is dropped inside this separate frame, so the calling test keeps no pointer
        // to it in its own locals.
        ns(uri, kind, version);
    }

    // n: of the URI "chain".
    void expectFindable(Namespace* n)
    {
        EXPECT_EQ(core->findNamespace(n->uriAndKind(), n->apiVersion()), n);
        // A probe that stopped at a gap would miss the entry and intern a duplicate, answering
        // another pointer.
        EXPECT_EQ(ns("chain", n->kind(), n->apiVersion()), n) << "no second copy";
    }
};

TEST_F(NamespacePresweepTest, SurvivorsBehindDroppedEntriesOfTheirChainStayFindable)
{
    SKIP_UNDER_COLLECTOR_STRESS("the forgotten namespaces must still be live when the table is counted");
    // Seven namespaces join one chain; the first, second, fourth and sixth are forgotten, so
    // survivors sit behind dropped entries.
    Namespace* kept[3] = {};
    internAndForget("chain", Namespace::kPublic, 0);
    internAndForget("chain", Namespace::kProtected, 0);
    kept[0] = hold(ns("chain", Namespace::kPackageInternal, 0));
    internAndForget("chain", Namespace::kExplicit, 0);
    kept[1] = hold(ns("chain", Namespace::kStaticProtected, 0));
    internAndForget("chain", Namespace::kStaticProtected, 1);
    kept[2] = hold(ns("chain", Namespace::kStaticProtected, 2));
    // Includes the core's own entries, which is why the result is checked as a difference of 4.
    const uint32_t live = core->namespaceTable().liveCount();

    collectFromRootsOnly();

    EXPECT_EQ(core->namespaceTable().liveCount(), live - 4);
    for (Namespace* n : kept)
        expectFindable(n);
    // Counted again because expectFindable interns: an unchanged count shows it added nothing.
    EXPECT_EQ(core->namespaceTable().liveCount(), live - 4);
}

TEST_F(NamespacePresweepTest, TheCoresNamespacesOutliveEveryCollection)
{
    Namespace* base = core->publicNamespace();
    NamespaceSet* all = core->publicNamespaces();
    collectFromRootsOnly();
    collectFromRootsOnly();
    // A new equal object must still resolve to the namespace the core held before the collections.
    EXPECT_EQ(core->internNamespace(core->newNamespace(core->emptyString(), Namespace::kPublic, 0)), base);
    for (int32_t i = 0; i < kApiVersionCount; ++i)
        EXPECT_EQ(core->findNamespace(all->at(i)->uriAndKind(), all->at(i)->apiVersion()), all->at(i)) << i;
}

// Many chains cut in many places, the table filled close to its growth point.
TEST_F(NamespacePresweepTest, ReplacingInPlaceKeepsEveryChainOfAFullTable)
{
    NamespaceInternTable& table = core->namespaceTable();
    const uint32_t capacity = table.capacity();
    // Sized once and never grown, since the root below covers this exact storage.
    std::vector<Namespace*> kept(100);
    TVgc::GCRoot root(gc, kept.data(), kept.size() * sizeof(Namespace*));
    static const char* const kUris[] = {"chain", "a", "b", "c", "d", "e", "f", "g", "h", "i"};
    size_t next = 0;
    for (const char* uri : kUris) {
        // Equivalent to (live + 1) * 5 < capacity * 4, so there is room for one more entry before
        // the load limit.
        for (int32_t version = 0; version < 70 && table.liveCount() * 5 + 5 < capacity * 4; ++version) {
            const Namespace::Kind kind = Namespace::Kind(version % 6);
            // Keeps versions 3, 10, 17 up to 66, at most ten for each of the ten URIs, which just
            // fits the 100 slots.
            if (version % 7 == 3 && next < kept.size())
                kept[next++] = ns(uri, kind, version);
            else
                internAndForget(uri, kind, version);
        }
    }
    ASSERT_EQ(table.capacity(), capacity) << "the test must not grow the table";

    collectFromRootsOnly();

    EXPECT_EQ(table.capacity(), capacity);
    // Only the first next slots were filled; the rest are null.
    for (size_t i = 0; i < next; ++i)
        EXPECT_EQ(core->findNamespace(kept[i]->uriAndKind(), kept[i]->apiVersion()), kept[i]) << i;
}

} // namespace
} // namespace razuvez
