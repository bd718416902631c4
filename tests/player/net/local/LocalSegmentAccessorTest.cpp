// The local connections' segment over memory of the test's own: its fresh
// layout, registrations by sandbox kind, the message slot, its expiry, and
// what a lock that cannot be had leaves undone.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/net/local/LocalSegmentAccessor.h"

namespace coreplayer {
namespace {

// Lets a test refuse the lock and move the clock by hand, so a message's age can be set to the
// exact tick.
class TestLock final : public LocalSegmentLock {
public:
    bool lock() override { return available; }
    void unlock() override {}
    uint32_t now() override { return ticks; }
    bool available = true;
    uint32_t ticks = 1000;
};

// A segment in plain memory. The bytes start as 0xAB and not as zero, so a test can tell what
// initialising wrote from what it left. The accessor is declared after the memory and the lock
// because it is built from one and attached to the other.
struct Segment {
    Segment() : memory(LocalSegmentAccessor::kSegmentBytes, 0xAB), accessor(lock) { accessor.attach(memory.data(), true); }
    uint32_t word(size_t offset) const
    {
        // Copied out byte by byte, which avoids reading a word through a byte pointer.
        uint32_t value;
        std::memcpy(&value, memory.data() + offset, 4);
        return value;
    }
    // The table's strings up to its terminator.
    std::vector<std::string> table() const
    {
        std::vector<std::string> strings;
        const char* at = reinterpret_cast<const char*>(memory.data() + LocalSegmentAccessor::kTableOffset);
        // Strings lie end to end, each with its zero, and an empty one ends the table. The walk
        // has no other bound, so it relies on that terminator being there.
        while (*at) {
            strings.emplace_back(at);
            at += strings.back().size() + 1;
        }
        return strings;
    }
    std::vector<uint8_t> memory;
    TestLock lock;
    LocalSegmentAccessor accessor;
};

// A message whose first value names its target, as AMF0 (long) string.
std::vector<uint8_t> messageTo(const std::string& target, bool longString = false)
{
    // Marker 0x02 is followed by a two-byte length, high byte first; 0x0C has four bytes, so two
    // zeros go in front. "chat" becomes 02 00 04 and its letters. The string "x" follows as a
    // second value, so reading the target must stop at its length.
    std::vector<uint8_t> bytes = {uint8_t(longString ? 0x0C : 0x02)};
    if (longString)
        bytes.insert(bytes.end(), {0, 0});
    bytes.push_back(uint8_t(target.size() >> 8));
    bytes.push_back(uint8_t(target.size()));
    bytes.insert(bytes.end(), target.begin(), target.end());
    bytes.insert(bytes.end(), {0x02, 0, 1, 'x'});
    return bytes;
}

TEST(LocalSegmentAccessor, AFreshSegmentHasItsMarkerAndNothingInIt)
{
    Segment segment;
    EXPECT_TRUE(segment.accessor.isValid());
    EXPECT_EQ(1u, segment.word(0));
    EXPECT_EQ(1u, segment.word(4));
    EXPECT_EQ(0u, segment.word(8));
    EXPECT_EQ(0u, segment.word(12));
    // One zero is enough to make the table empty; the filler in the next byte shows that
    // initialising does not clear what follows.
    EXPECT_EQ(0, segment.memory[40976]);
    EXPECT_EQ(0xAB, segment.memory[40977]);

    // Attached without initialising, a segment another opening left keeps its names.
    ASSERT_TRUE(segment.accessor.addName("_chat", 0, 0, '3'));
    LocalSegmentAccessor again(segment.lock);
    again.attach(segment.memory.data(), false);
    EXPECT_EQ(3, again.listenerVersion("_chat", 0));
}

TEST(LocalSegmentAccessor, ARegistrationIsTheNameItsVersionAndItsSandbox)
{
    Segment segment;
    ASSERT_TRUE(segment.accessor.addName("_chat", 0, 0, '3'));
    // Sandbox 0 is stored as "::1", one above its number, while the version character is stored as
    // given.
    EXPECT_EQ(segment.table(), (std::vector<std::string>{"_chat", "::3", "::1"}));
    // The name takes 5 + 1 bytes and each "::" string 3 + 1, so the empty string that ends the
    // table is at byte 14.
    EXPECT_EQ(0, segment.memory[LocalSegmentAccessor::kTableOffset + 5 + 1 + 3 + 1 + 3 + 1]);
    // "Chat" and "chat" are one registration.
    ASSERT_TRUE(segment.accessor.addName("Chat", 0, 0, '3'));
    EXPECT_FALSE(segment.accessor.addName("chat", 0, 0, '3'));
    EXPECT_EQ(3, segment.accessor.listenerVersion("CHAT", 2));
    EXPECT_EQ(segment.accessor.listNames("", ""), (std::vector<std::string>{"_chat", "Chat"}));
    // Prefix and suffix are both compared without case, and both must match: "Chat" ends in "AT"
    // but does not begin with "_C".
    EXPECT_EQ(segment.accessor.listNames("_C", "AT"), (std::vector<std::string>{"_chat"}));
    // Takes the name's version and sandbox strings with it; left behind, they would be read as
    // part of the registration before.
    EXPECT_TRUE(segment.accessor.removeName("cHaT", 3));
    EXPECT_EQ(segment.table(), (std::vector<std::string>{"_chat", "::3", "::1"}));
    EXPECT_FALSE(segment.accessor.removeName("nobody", 3));
}

TEST(LocalSegmentAccessor, SendersFindRegistrationsByTheirSandboxKind)
{
    const struct {
        int32_t sandboxType;
        int32_t senderKind;
        bool found;
    } cases[] = {
        {0, 1, false}, {2, 1, false}, {1, 1, true}, {3, 1, true},  // kind 1: not '1' or '3'
        {1, 0, false}, {0, 0, true},  {1, 2, false}, {5, 2, true}, // kinds 0 and 2: not '2'
        {0, 3, true},  {1, 3, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.sandboxType) + " from kind " + std::to_string(row.senderKind));
        Segment segment;
        ASSERT_TRUE(segment.accessor.addName("x", 0, row.sandboxType, '3'));
        // A registration the sender's kind may not see gives 0, the same as no registration. Each
        // row has its own segment, since "x" could not be added twice.
        EXPECT_EQ(row.found ? 3 : 0, segment.accessor.listenerVersion("x", row.senderKind));
    }
    // A name without its "::" strings is version 1 for every kind.
    Segment bare;
    // Five bytes: the name, its zero, and the zero that ends the table.
    std::memcpy(bare.memory.data() + LocalSegmentAccessor::kTableOffset, "old\0\0", 5);
    EXPECT_EQ(1, bare.accessor.listenerVersion("old", 1));
}

TEST(LocalSegmentAccessor, APendingMessageBlocksPostsUntilTakenClearedOrExpired)
{
    Segment segment;
    ASSERT_TRUE(segment.accessor.addName("chat", 0, 0, '3'));
    const std::vector<uint8_t> message = messageTo("chat");
    EXPECT_EQ(LocalSegmentAccessor::kPosted, segment.accessor.postMessage(message.data(), message.size(), 10, 3, 0));
    // The slot keeps the tick of the post, from which its age is counted.
    EXPECT_EQ(1000u, segment.word(8));
    EXPECT_EQ("chat", segment.accessor.readTargetName().value_or("?"));
    // A busy slot is reported as not posted, which differs from refused, and the pending message
    // stays as it was. Peeking does not take it either; it has to be cleared.
    EXPECT_EQ(LocalSegmentAccessor::kNotPosted, segment.accessor.postMessage(message.data(), message.size(), 10, 3, 0));
    EXPECT_EQ(message, segment.accessor.peekMessage().value_or(std::vector<uint8_t>()));
    segment.accessor.clearMessage();
    EXPECT_FALSE(segment.accessor.peekMessage());
    EXPECT_EQ(LocalSegmentAccessor::kPosted, segment.accessor.postMessage(message.data(), message.size(), 10, 3, 0));

    // 300 ticks is not yet too old; 301 is, and the silent listener goes.
    segment.lock.ticks += 300;
    EXPECT_FALSE(segment.accessor.expireMessage());
    segment.lock.ticks += 1;
    EXPECT_TRUE(segment.accessor.expireMessage());
    EXPECT_FALSE(segment.accessor.peekMessage());
    // Expiry frees the slot and also unregisters the name the message was for, so later senders
    // find nobody.
    EXPECT_EQ(0, segment.accessor.listenerVersion("chat", 3));
}

// The listener is version 3 in each row. Expecting 3 is a match. Expecting 1 is a mismatch whose
// outcome depends on the SWF version: 8 posts anyway, 9 is told it was refused although the
// message stays in the slot, and 11 is refused and leaves nothing.
TEST(LocalSegmentAccessor, APostToNobodyOrAnotherVersionIsRefused)
{
    const struct {
        int32_t swfVersion;
        int32_t expected;
        LocalSegmentAccessor::PostResult result;
        bool stays;
    } cases[] = {
        {10, 3, LocalSegmentAccessor::kPosted, true},
        {8, 1, LocalSegmentAccessor::kPosted, true},
        {9, 1, LocalSegmentAccessor::kRefused, true},
        {11, 1, LocalSegmentAccessor::kRefused, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.swfVersion);
        Segment segment;
        ASSERT_TRUE(segment.accessor.addName("chat", 0, 0, '3'));
        const std::vector<uint8_t> message = messageTo("chat", true);
        EXPECT_EQ(row.result, segment.accessor.postMessage(message.data(), message.size(), row.swfVersion, row.expected, 0));
        EXPECT_EQ(row.stays, segment.accessor.peekMessage().has_value());
    }
    Segment empty;
    const std::vector<uint8_t> message = messageTo("nobody");
    EXPECT_EQ(LocalSegmentAccessor::kRefused, empty.accessor.postMessage(message.data(), message.size(), 10, 3, 0));
    EXPECT_FALSE(empty.accessor.peekMessage());
}

TEST(LocalSegmentAccessor, ALengthOutsideTheSlotFreesItAsCorrupt)
{
    Segment segment;
    const uint32_t tooLong = LocalSegmentAccessor::kMessageBytes + 1;
    std::memcpy(segment.memory.data() + 12, &tooLong, 4);
    EXPECT_FALSE(segment.accessor.peekMessage());
    EXPECT_EQ(0u, segment.word(12));
    const std::vector<uint8_t> message = messageTo("x");
    // Refused, and not "not posted", shows that the slot is free again: the post got as far as
    // finding that nobody listens as "x".
    EXPECT_EQ(LocalSegmentAccessor::kRefused, segment.accessor.postMessage(message.data(), message.size(), 10, 3, 0));
}

TEST(LocalSegmentAccessor, WithoutTheLockNothingIsDone)
{
    Segment segment;
    // Taken away after the layout was made, so the checks see a valid segment that stayed as it
    // was. They read the memory directly, which needs no lock.
    segment.lock.available = false;
    EXPECT_FALSE(segment.accessor.addName("chat", 0, 0, '3'));
    const std::vector<uint8_t> message = messageTo("chat");
    EXPECT_EQ(LocalSegmentAccessor::kNotPosted, segment.accessor.postMessage(message.data(), message.size(), 10, 3, 0));
    EXPECT_TRUE(segment.table().empty());
    EXPECT_EQ(0u, segment.word(12));
}

TEST(LocalSegmentAccessor, AFullTableRefusesRegistrations)
{
    Segment segment;
    // Besides its own length a registration needs 10 bytes: the name's zero, 4 for each "::"
    // string and 1 for the table's end. This name therefore fills the table exactly, and even "y"
    // has no room.
    const std::string name(LocalSegmentAccessor::kTableBytes - 10, 'n');
    EXPECT_TRUE(segment.accessor.addName(name, 0, 0, '3'));
    EXPECT_FALSE(segment.accessor.addName("y", 0, 0, '3'));
    Segment other;
    // One byte longer, in an empty table, so its size alone is the reason for the refusal.
    EXPECT_FALSE(other.accessor.addName(std::string(LocalSegmentAccessor::kTableBytes - 9, 'n'), 0, 0, '3'));
}

} // namespace
} // namespace coreplayer
