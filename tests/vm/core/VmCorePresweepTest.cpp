/*
 * Checks how a collection treats the string intern table: strings held by nothing else turn into
 * tombstones, while rooted strings and the core's own keep their identity.
 */
#include <gtest/gtest.h>

#include "VmCoreFixture.h"
#include "vm/core/String.h"
#include "vm/core/StringInternTable.h"

namespace razuvez {
namespace {

class VmCorePresweepTest : public VmCoreFixture {
protected:
    // Interns the text and forgets it, so that only the intern table refers to it.
    __attribute__((noinline)) void internAndForget(const char* text) { core->internLatin1(text); }
};

TEST_F(VmCorePresweepTest, UnreachedInternedStringsBecomeTombstonesAndReachedOnesStay)
{
    SKIP_UNDER_COLLECTOR_STRESS("the forgotten strings must still be live when the table is counted");
    struct Held {
        String* kept;
    } held{core->internLatin1("kept")};
    // The root covers the bytes of held, so the collector reaches the kept string through it.
    TVgc::GCRoot root(gc, &held, sizeof held);
    internAndForget("dropped1");
    internAndForget("dropped2");
    const StringInternTable& table = core->stringTable();
    const uint32_t live = table.liveCount();
    const uint32_t tombstones = table.tombstoneCount();

    collectFromRootsOnly();

    EXPECT_EQ(table.liveCount(), live - 2);
    EXPECT_EQ(table.tombstoneCount(), tombstones + 2);
    EXPECT_EQ(core->internLatin1("kept"), held.kept);
    // Compared by text, because the old string is gone and this is a new one. Its entry takes over
    // one of the two new tombstones, so the count drops from +2 to +1.
    EXPECT_TRUE(core->internLatin1("dropped1")->equalsLatin1("dropped1"));
    EXPECT_EQ(table.tombstoneCount(), tombstones + 1) << "a tombstone on the probe path is reused";
}

TEST_F(VmCorePresweepTest, CoreStringsOutliveEveryCollection)
{
    String* empty = core->emptyString();
    String* letter = core->oneCharString(u'a');
    collectFromRootsOnly();
    collectFromRootsOnly();
    EXPECT_EQ(core->internLatin1(""), empty);
    EXPECT_EQ(core->internLatin1("a"), letter);
}

} // namespace
} // namespace razuvez
