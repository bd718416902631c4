/*
 * Asks containers, the value stack and string concatenation for sizes past their limits and
 * expects the process to end with the too-large message. EXPECT_DEATH runs each statement in a
 * child process and searches its standard error, so every statement installs the print hook itself
 * before it makes the request.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "player/core/util/ArrayList.h"
#include "player/core/util/HashTable.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/Utf16Buffer.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {
namespace {

// EXPECT_DEATH takes this as a regular expression; it has no special characters, so it matches
// literally.
constexpr const char* kTooLarge = "Implementation limit exceeded: attempting to allocate too-large object";

void printToStandardError(const char* text)
{
    std::fputs(text, stderr);
}

// Bucket arrays of the base's hook, asked for directly.
class BucketProbe : public HashTable {
public:
    BucketProbe() : HashTable(1) {}
    // The array is released at once, so a request that is granted lets the statement finish, which
    // fails the death test.
    void askFor(int64_t count) { freeBuckets(allocateBuckets(count)); }
};

TEST(TooLargeDeathTest, OversizedContainersStopTheProcess)
{
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printToStandardError);
            ArrayList list;
            list.grow(1 << 29);
        },
        kTooLarge);
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printToStandardError);
            BucketProbe table;
            table.askFor(int64_t(1) << 29);
        },
        kTooLarge);
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printToStandardError);
            Utf16Buffer buffer(0x80000000u);
        },
        kTooLarge);
}

// The older engine's value stack and variable tables refuse sizes past
// their limits rather than wrapping the byte count.
TEST(TooLargeDeathTest, TheValueStackPastItsCellLimitStopsTheProcess)
{
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printToStandardError);
            ScriptValueStack stack(nullptr);
            stack.ensureSpace(ScriptValueStack::kMaxCapacity + 1);
        },
        kTooLarge);
}

// As written, a concatenation past 32 bits gave an empty text silently.
TEST(TooLargeDeathTest, AConcatenationPastThirtyOneBitsStopsTheProcess)
{
    // A heap, a collector and its thread scope must exist before a string can be created. Each
    // piece has 2^20 units. After 2047 rounds the text would have 2048 * 2^20 = 2^31 units, one
    // more than a signed 32-bit length holds, so the loop cannot run to its end.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printToStandardError);
            TVgc::initEntryLock();
            TVgc::HeapSettings settings;
            TVgc::GCHeap::init(settings);
            TVgc::HeapEntryFrame frame;
            TVgc::GC* gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings{});
            TVgc::GCThreadScope scope(gc);
            static char16_t units[1 << 20];
            StringRep16* piece = StringRep16::create(gc, units, 1 << 20, false);
            StringRep16* whole = piece;
            for (int i = 0; i < 2048; ++i)
                whole = StringRep16::concatenate(gc, whole, piece);
        },
        kTooLarge);
}

} // namespace
} // namespace coreplayer
