// The program cache: lookups by key, growth of its buckets, programs made
// current only when they change, and a link that fails keeping nothing.

#include <gtest/gtest.h>

#include <vector>

#include "player/gpu/renderer/ProgramCache.h"
#include "tests/player/gpu/renderer/RecordingShaderSource.h"

namespace coreplayer {
namespace {

// Drives a program cache whose builders are recording doubles, so no GL context is needed to count
// what gets built and what gets made current. A request through useProgram looks the key up, asks
// the factory for a builder on a miss, and makes the program current if another one was. The two
// counters, buildersMade here and uses in each program, show which of these steps ran.
class ProgramCacheTest : public ::testing::Test {
protected:
    // The factory captures the fixture and reads failLinks each time it is called, so a test can
    // flip the flag between two requests and change only the links made afterwards.
    ProgramCache cache{0x12345678, ProgramGenerator({}), [this] {
                           ++buildersMade;
                           auto builder = std::make_unique<RecordingShaderSource>();
                           builder->failLink = failLinks;
                           return builder;
                       }};
    int32_t buildersMade = 0;
    bool failLinks = false;
};

TEST_F(ProgramCacheTest, TheTableDoublesAtTheNinthInsertAndFindsEveryKey)
{
    std::vector<ProgramKey> keys;
    for (uint8_t mode = 0; mode < 12; ++mode)
        keys.push_back(ProgramKey::fill(ProgramKey::kSolid, 0, mode, ProgramKey::kFill));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(cache.lookupProgram(keys[i]), nullptr);
        cache.insertProgram(keys[i], std::make_unique<CountingProgram>());
        // Index 7 is the eighth insert and still sees 16 buckets; index 8 is the ninth and sees
        // 32.
        EXPECT_EQ(cache.bucketCount(), i < 8 ? 16 : 32) << "after insert " << i + 1;
    }
    EXPECT_EQ(cache.size(), 12);
    // Eight of these keys went in before the table grew, so finding them proves that growth
    // carries the old entries over.
    for (const ProgramKey& key : keys)
        EXPECT_NE(cache.lookupProgram(key), nullptr);
    EXPECT_EQ(cache.lookupProgram(ProgramKey::fill(ProgramKey::kSolid, 0, 12, ProgramKey::kFill)), nullptr);

    cache.clear();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.bucketCount(), 16);
    EXPECT_EQ(cache.lookupProgram(keys[0]), nullptr);
}

TEST_F(ProgramCacheTest, KeysDifferingInAnyPartAreDifferentPrograms)
{
    const ProgramKey base = ProgramKey::fill(ProgramKey::kGradient, 0, 1, ProgramKey::kExtruded, ProgramKey::kLinear);
    // Each entry differs from the base in its gradient kind, geometry, flags, blend mode or
    // family. A key comparison that ignored one of these would hand back the base program.
    const ProgramKey others[] = {
        ProgramKey::fill(ProgramKey::kGradient, 0, 1, ProgramKey::kExtruded, ProgramKey::kRadial),
        ProgramKey::fill(ProgramKey::kGradient, 0, 1, ProgramKey::kMiterJoins, ProgramKey::kLinear),
        ProgramKey::fill(ProgramKey::kGradient, ProgramKey::kScale9, 1, ProgramKey::kExtruded),
        ProgramKey::fill(ProgramKey::kGradient, 0, 2, ProgramKey::kExtruded),
        ProgramKey::fill(ProgramKey::kBitmap, 0, 1, ProgramKey::kExtruded),
    };
    GlProgramBase* first = cache.useProgram(base);
    ASSERT_NE(first, nullptr);
    for (const ProgramKey& other : others) {
        GlProgramBase* program = cache.useProgram(other);
        EXPECT_NE(program, nullptr);
        EXPECT_NE(program, first);
    }
    EXPECT_EQ(cache.size(), 6);
    EXPECT_EQ(buildersMade, 6);
}

TEST_F(ProgramCacheTest, AProgramIsMadeOnceAndUsedOnlyWhenItChanges)
{
    const ProgramKey solid = ProgramKey::fill(ProgramKey::kSolid, 0, 1, ProgramKey::kFill);
    const ProgramKey rect = ProgramKey::textureRect(0, 0, 1);
    auto* first = static_cast<CountingProgram*>(cache.useProgram(solid));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.useProgram(solid), first);
    EXPECT_EQ(first->uses, 1);
    auto* second = static_cast<CountingProgram*>(cache.useProgram(rect));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cache.useProgram(solid), first);
    EXPECT_EQ(cache.useProgram(rect), second);
    // Solid was made current when built and again after rect took its place, which makes 2. The
    // repeated request in between added nothing, because solid was still current.
    EXPECT_EQ(first->uses, 2);
    EXPECT_EQ(second->uses, 2);
    EXPECT_EQ(buildersMade, 2);

    // A program generated meanwhile was current while it linked.
    cache.useProgram(ProgramKey::colouredGlyph(1));
    // The glyph program has replaced rect as the current one, so rect has to be used again
    // although it is already cached.
    cache.useProgram(rect);
    EXPECT_EQ(second->uses, 3);
    // Forgetting clears only the record of what is current. The cached rect stays, and its next
    // request uses it once more even though no other program came between.
    cache.forgetCurrentProgram();
    cache.useProgram(rect);
    EXPECT_EQ(second->uses, 4);
}

TEST_F(ProgramCacheTest, ALinkThatFailsKeepsNothingAndTheNextDrawTriesAgain)
{
    const ProgramKey key = ProgramKey::fill(ProgramKey::kBitmap, ProgramKey::kRepeat, 1, ProgramKey::kFill);
    cache.useProgram(ProgramKey::fill(ProgramKey::kSolid, 0, 1, ProgramKey::kFill));
    failLinks = true;
    EXPECT_EQ(cache.useProgram(key), nullptr);
    // The solid program was current before the failed link. It must not stay recorded as current,
    // or a later request for it would skip making it current.
    EXPECT_EQ(cache.currentProgram(), nullptr);
    EXPECT_EQ(cache.lookupProgram(key), nullptr);
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.useProgram(key), nullptr);
    // One builder for the solid program and one for each of the two failed attempts, so a failure
    // is not remembered and every request links again.
    EXPECT_EQ(buildersMade, 3);

    failLinks = false;
    GlProgramBase* program = cache.useProgram(key);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(cache.currentProgram(), program);
    EXPECT_EQ(cache.lookupProgram(key), program);
    EXPECT_EQ(buildersMade, 4);
}

TEST_F(ProgramCacheTest, AKeyOfNoFamilyMakesNoProgram)
{
    EXPECT_EQ(cache.useProgram(ProgramKey::fill(7, 0, 1, ProgramKey::kFill)), nullptr);
    EXPECT_EQ(cache.size(), 0);
}

} // namespace
} // namespace coreplayer
