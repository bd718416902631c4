/*
 * Pins down how the player turns text, indexes and script values into interned name atoms. Each
 * test sets the movie's version or flags first, since the name calls depend on them, and then
 * compares atoms by identity: equal names must give the same atom. The last tests also drive the
 * collector, because the intern table does not keep a name alive by itself; a name that must
 * survive needs a GCRoot.
 */
#include "PlayerFixture.h"

#include <string>
#include <vector>

#include "player/core/util/StringRep16.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {
namespace {

// Copies by length, so that a comparison looks at the characters and not at the atom's identity.
// The atom must hold text.
std::u16string nameText(ScriptAtom name)
{
    return std::u16string(name.asText()->chars(), name.asText()->length());
}

class NameTablesTest : public PlayerFixture {};

TEST_F(NameTablesTest, CaseRulesFollowTheRootMoviesVersion)
{
    movie.version = 5;
    const ScriptAtom lower5 = player->internAtom("abc");
    EXPECT_EQ(player->internAtom("ABC"), lower5) << "below version 6 names compare without case";
    EXPECT_TRUE(lower5.asText()->isCaseInsensitive());
    movie.version = 6;
    // Fresh letters are used after the switch because abc is already interned under the rule
    // without case.
    const ScriptAtom upper6 = player->internAtom("XYZ");
    EXPECT_NE(player->internAtom("xyz"), upper6);
    EXPECT_EQ(player->internAtom("XYZ"), upper6);
}

TEST_F(NameTablesTest, FixedNamesAndEventHandlers)
{
    EXPECT_EQ(player->names().nameAtom(PlayerNames::kEmptyName).asText(), player->emptyString());
    EXPECT_EQ(nameText(player->names().nameAtom(PlayerNames::kVersionName)), u"$version");
    // The bare 13 and 10 are positions in the table of fixed names, so reordering that table
    // breaks these checks.
    EXPECT_EQ(player->internAtom("prototype"), player->names().nameAtom(13));
    EXPECT_EQ(player->names().booleanName(true), player->names().nameAtom(10));
    EXPECT_EQ(player->internAtom(""), player->names().nameAtom(PlayerNames::kEmptyName));
    EXPECT_EQ(player->names().internName16(u""), player->names().nameAtom(PlayerNames::kEmptyName));

    EXPECT_EQ(player->names().eventHandlerIndex(player->internAtom("onConstruct")), 18u);
    EXPECT_EQ(player->names().eventHandlerIndex(player->internAtom("")), 17u);
    EXPECT_EQ(player->names().eventHandlerIndex(player->internAtom("onLoad")), 0u);
    // 0 is a real handler index, that of onLoad, so a miss is answered with 0xffffffff.
    // propertyNumber below answers a miss with 0 instead.
    EXPECT_EQ(player->names().eventHandlerIndex(player->internAtom("onSomething")), 0xffffffffu);
    EXPECT_EQ(player->names().propertyNumber(player->internAtom("_ymouse")), 22);
    EXPECT_EQ(player->names().propertyNumber(player->internAtom("_x")), 1);
    EXPECT_EQ(player->names().propertyNumber(player->internAtom("_z")), 0);
}

TEST_F(NameTablesTest, IndexNamesAreCachedBelowFiveQuartersOfTheCache)
{
    ASSERT_EQ(player->names().indexNameCapacity(), 100);
    const ScriptAtom n99 = player->indexName(99);
    EXPECT_EQ(player->names().cachedIndexName(99), n99.asText());
    EXPECT_EQ(nameText(n99), u"99");
    EXPECT_TRUE(n99.asText()->hasIntValue());
    EXPECT_EQ(n99.asText()->intValue(), 99);

    // 100 is the first index past the 100 slots but lies below 100 * 5 / 4 = 125, so the cache
    // grows to 125. For 200 the limit is then 125 * 5 / 4 = 156, so that name gets no slot.
    const ScriptAtom n100 = player->indexName(100);
    EXPECT_EQ(player->names().indexNameCapacity(), 125);
    EXPECT_EQ(player->names().cachedIndexName(100), n100.asText());
    EXPECT_EQ(player->names().cachedIndexName(99), n99.asText()) << "the old entries move to the grown cache";

    EXPECT_EQ(nameText(player->indexName(200)), u"200");
    EXPECT_EQ(player->names().indexNameCapacity(), 125);
    EXPECT_EQ(nameText(player->indexName(-1)), u"-1");
    EXPECT_EQ(player->indexName(-1).asText()->intValue(), -1);
    EXPECT_EQ(player->indexName(200), player->internAtom("200")) << "uncached names are still interned";
}

TEST_F(NameTablesTest, ValuesName)
{
    EXPECT_EQ(player->names().nameAtomOf(ScriptAtom::fromInt(7)), player->internAtom("7"));
    EXPECT_EQ(player->names().nameAtomOf(ScriptAtom::null()), player->names().nameAtom(PlayerNames::kNullName));
    EXPECT_EQ(player->names().nameAtomOf(ScriptAtom::fromBool(false)), player->internAtom("false"));
    // Undefined reads as the empty name until undefinedAsText is set. The flag is looked at when
    // the name is asked for, so the same atom then gets another name.
    EXPECT_EQ(player->names().nameAtomOf(ScriptAtom::undefined()), player->names().nameAtom(PlayerNames::kEmptyName));
    movie.undefinedAsText = true;
    EXPECT_EQ(player->names().nameAtomOf(ScriptAtom::undefined()), player->names().nameAtom(PlayerNames::kUndefinedName));
    EXPECT_EQ(player->names().nameAtomOf(player->names().numberAtom(0.1)), player->internAtom("0.1"));
    EXPECT_EQ(player->names().nameAtomOf(player->names().numberAtom(1e21)), player->internAtom("1e+21"));
    const ScriptAtom name = player->internAtom("n");
    EXPECT_EQ(player->names().nameAtomOf(name), name);
}

TEST_F(NameTablesTest, NumberAtomsBoxWhatAnIntegerAtomCannotHold)
{
    EXPECT_EQ(player->names().numberAtom(5), ScriptAtom::fromInt(5));
    // The integer range is lopsided: -268435456 still fits an integer atom, while 268435456 is
    // boxed, as are fractions.
    EXPECT_EQ(player->names().numberAtom(-(1 << 28)), ScriptAtom::fromInt(-(1 << 28)));
    for (double boxed : {0.5, double(1 << 28), 1e300}) {
        const ScriptAtom atom = player->names().numberAtom(boxed);
        ASSERT_EQ(atom.kind(), ScriptAtom::kBoxedDouble) << boxed;
        EXPECT_EQ(atom.asBoxedDouble(), boxed);
    }
}

TEST_F(NameTablesTest, AnUnmarkedNameIsDeletedAndLaterProbesPassOverIt)
{
    const uint32_t sweepsBefore = gc->sweepCount();
    const uint32_t collectionsBefore = player->collectionCount();
    const uint32_t countBefore = player->names().internCount();
    StringRep16* kept = player->internAtom("kept-name").asText();
    // The root covers the variable kept itself, so marking finds this name; the dropped one gets
    // no root.
    TVgc::GCRoot keptRoot(gc, &kept, sizeof kept);
    uint32_t droppedSlot = 0;
    {
        const ScriptAtom dropped = player->internAtom("dropped-name");
        for (uint32_t i = 0; i < player->names().internCapacity(); ++i) {
            // The low three bits of a table word are not part of the address and are masked off
            // before comparing.
            if ((player->names().internWord(i) & ~uintptr_t(7)) == reinterpret_cast<uintptr_t>(dropped.asText()))
                droppedSlot = i;
        }
    }
    collectFromRootsOnly();
    // A swept slot holds the marker 1 so that probes go on past it; a slot turned back to empty
    // would end them early and hide names placed further along.
    EXPECT_EQ(player->names().internWord(droppedSlot), 1u);
    EXPECT_EQ(player->names().internDeleted(), 1u);
    // Two names were added and one was swept: + 2 - 1.
    EXPECT_EQ(player->names().internCount(), countBefore + 1);
    EXPECT_EQ(player->internAtom("kept-name").asText(), kept) << "probes pass over the deleted word";
    EXPECT_EQ(player->collectionCount() - collectionsBefore, gc->sweepCount() - sweepsBefore)
        << "the names were swept by the player's hook of each sweep";
}

TEST_F(NameTablesTest, TheTableGrowsAndKeepsEveryName)
{
    // The vector gets its full size before the root is made, because the root is given one address
    // and byte length. Growing it later could move the pointers out of the scanned range.
    std::vector<StringRep16*> names(3000);
    TVgc::GCRoot storage(gc, names.data(), names.size() * sizeof(StringRep16*));
    const uint32_t capacityBefore = player->names().internCapacity();
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = player->internAtom(("instance" + std::to_string(i)).c_str()).asText();
    EXPECT_GT(player->names().internCapacity(), capacityBefore);
    // 4 * capacity >= 5 * count is count / capacity <= 4/5 without a division; the 64-bit factors
    // keep the products from overflowing.
    EXPECT_GE(4 * uint64_t(player->names().internCapacity()), 5 * uint64_t(player->names().internCount())) << "at most four fifths full";
    for (int i = 0; i < 3000; i += 37)
        EXPECT_EQ(player->internAtom(("instance" + std::to_string(i)).c_str()).asText(), names[size_t(i)]) << i;
}

TEST_F(NameTablesTest, MalformedUtf8NamesDoNotAliasOtherNames)
{
    // C0 AF is an overlong form of the slash, 2F. Decoding it leniently would make two spellings
    // one name, so each bad byte becomes its own U+FFFD, while the valid pair C3 A9 decodes to
    // U+00E9.
    EXPECT_NE(player->internAtom("a\xC0\xAF"), player->internAtom("a/"));
    EXPECT_EQ(nameText(player->internAtom("a\xC0\xAF")), u"a\uFFFD\uFFFD");
    EXPECT_EQ(nameText(player->internAtom("caf\xC3\xA9")), u"caf\u00e9");
}

} // namespace
} // namespace coreplayer
