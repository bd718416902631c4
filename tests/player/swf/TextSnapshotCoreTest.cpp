// Snapshots of a sprite's static texts: their text and record order, the
// global index ranges the queries walk, and the containers a snapshot
// cannot reach.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TagTestSupport.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/display/TextSnapshotCore.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer::test {
namespace {

// Glyphs 0 to 4 are a, b, c, d and x, of 512 units across, ascent 768 and
// descent 256 units; placed 100 twips apart, 12 pixels high.
const std::string kFont = "font 1 version 2 name \"Plain\" layout ascent 768 descent 256\n  glyph 97 advance 512\n"
                          "  glyph 98 advance 512\n  glyph 99 advance 512\n  glyph 100 advance 512\n  glyph 120 advance 512\nend\n";

// The glyph string holds pairs, a glyph index and then its advance in twips: "0 100 1 100" is
// glyph 0 and glyph 1, each 100 twips wide, and reads as "ab". The indexes count the font's
// glyphs, not character codes.
std::string text(int32_t id, const std::string& glyphs)
{
    return "text " + std::to_string(id) + " bounds 0 2000 0 400\n  record font 1 height 240 y 12px glyphs " + glyphs
        + "\nend\n";
}

// Narrows each unit to one char, which gives the right text only for ASCII, all that these tests
// use.
std::string utf8(const std::u16string& units) { return std::string(units.begin(), units.end()); }

class TextSnapshotCoreTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        list = hold(DisplayList::create(player));
    }

    // The sprite at depth 1 of a movie holding the placements.
    SObject* container(const std::string& definitions, const std::string& placements)
    {
        // The definitions come before sprite 9, whose placements refer to them. Sprite 9 is the
        // movie's one placed child, so the root's first child is the container.
        shown = startOn(list, "movie version 10\n" + kFont + definitions + "sprite 9\n" + placements
                                  + "  frame\nend\nplace 9 depth 1\nframe\n",
                        false);
        return shown->displayNode()->firstChild();
    }
    // Needs container() to have run, since shown is null until then. In snapshot(container(...))
    // the argument is evaluated before this body reads shown.
    std::unique_ptr<TextSnapshotCore> snapshot(SObject* node, bool byName = false)
    {
        return TextSnapshotCore::create(node, byName, shown->displayNode());
    }

    DisplayList* list = nullptr;
    ScriptPlayer* shown = nullptr;
};

TEST_F(TextSnapshotCoreTest, AContainerWithoutStaticTextHasNoCharacters)
{
    auto core = snapshot(container("", ""));
    // A container without text still yields a core, whose queries give empty answers; null is kept
    // for one that cannot be snapshotted.
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->charCount(), 0);
    EXPECT_EQ(utf8(core->getText(0, 0, false)), "");
    EXPECT_FALSE(core->getSelected(0, 0));
    EXPECT_EQ(core->hitTestTextNearPos(0, 0, 100), -1);
}

// The records follow the texts' tab indexes; the snapshot text keeps the
// child order, and selections count through the records.
TEST_F(TextSnapshotCoreTest, RecordsFollowTheSortKeysWhileTheTextKeepsTheChildOrder)
{
    SObject* sprite = container(text(2, "0 100 1 100") + text(3, "2 100 3 100"),
                                "  place 2 depth 1 name \"first\"\n  place 3 depth 2 name \"second\"\n");
    SObject* ab = sprite->firstChild();
    SObject* cd = ab->nextSibling();
    // The tab indexes run against the child order, so the records become cd, ab while the text
    // stays "abcd". Both values of byName are expected to give this order, whatever the instance
    // names.
    ab->setTabIndex(2);
    cd->setTabIndex(1);
    for (const bool byName : {false, true}) {
        auto core = snapshot(sprite, byName);
        ASSERT_NE(core, nullptr);
        EXPECT_EQ(utf8(core->text()), "abcd");
        ASSERT_EQ(core->records().size(), 2u);
        EXPECT_EQ(core->records()[0].depth, 2) << "cd first";
        EXPECT_EQ(core->findTextObject(sprite, 0), cd) << byName;
        // Index 0 falls on the first record, so the c of cd is marked, yet getSelectedText reads
        // index 0 of "abcd" and gives "a".
        core->setSelected(0, 0, true);
        EXPECT_TRUE(cd->getSelected(0, 0)) << byName;
        EXPECT_FALSE(ab->getSelected(0, 1)) << byName;
        EXPECT_EQ(utf8(core->getSelectedText(false)), "a") << "the snapshot text at the global index";
        // The selection is stored on the text nodes, which both passes share, so it is cleared
        // before the next snapshot.
        core->setSelected(0, 3, false);
    }
}

TEST_F(TextSnapshotCoreTest, ALastIndexBeforeTheFirstIsRaisedToIt)
{
    // Three texts, "ab", "cd" and "xab", take the global indexes 0 to 1, 2 to 3 and 4 to 6.
    SObject* sprite = container(text(2, "0 100 1 100") + text(3, "2 100 3 100") + text(4, "4 100 0 100 1 100"),
                                "  place 2 depth 1\n  place 3 depth 2\n  place 4 depth 3\n");
    auto core = snapshot(sprite);
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->charCount(), 7);
    // The last index 2 is raised to 5, so the range is the single index 5, the a of "xab".
    core->setSelected(5, 2, true);
    const bool expected[] = {false, false, false, false, false, true, false};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(core->getSelected(i, i), expected[i]) << i;
    EXPECT_EQ(utf8(core->getText(5, 2, false)), "a");
    // Both ends are inclusive: 1 to 4 takes b, c, d and x, from three texts.
    EXPECT_EQ(utf8(core->getText(1, 4, true)), "b\ncd\nx") << "a line end between the texts";
}

TEST_F(TextSnapshotCoreTest, FindTextSearchesTheSnapshotText)
{
    // The text reads "xab", with x at 0, a at 1 and b at 2.
    auto core = snapshot(container(text(2, "4 100 0 100 1 100"), "  place 2 depth 1\n"));
    ASSERT_NE(core, nullptr);
    struct Case {
        int32_t start;
        const char16_t* find;
        bool caseSensitive;
        int32_t found;
    };
    // A match may begin at the start index itself, as b does at 2. A start of 3, the text's
    // length, finds nothing, nor does a negative start, even though x stands at 0, nor an empty
    // search string.
    const Case cases[] = {
        {0, u"AB", false, 1}, {0, u"AB", true, -1}, {0, u"ab", true, 1}, {3, u"x", false, -1},
        {-1, u"x", false, -1}, {0, u"", false, -1},  {2, u"b", true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core->findText(c.start, c.find, c.caseSensitive), c.found) << c.start << " " << utf8(c.find);
}

// Distance 0 takes only a character under the point; a distance lets the
// nearest one within it answer.
TEST_F(TextSnapshotCoreTest, HitsAreExactWithoutADistance)
{
    auto core = snapshot(container(text(2, "0 100 1 100"), "  place 2 depth 1\n"));
    ASSERT_NE(core, nullptr);
    // The b starts 100 twips, or 5 pixels, in, so x 7 lies over it. With the baseline at 12, an
    // ascent of 9 and a descent of 3 pixels, the line spans y 3 to 15: 8 is inside, and 40 is 25
    // pixels below.
    const int32_t exact = core->hitTestTextNearPos(7, 8, 0);
    EXPECT_EQ(exact, 1) << "over the b";
    EXPECT_EQ(core->hitTestTextNearPos(7, 40, 0), -1) << "below the line";
    EXPECT_EQ(core->hitTestTextNearPos(7, 40, 100), 1) << "the nearest within 100 px";
}

TEST_F(TextSnapshotCoreTest, AContainerBelowThirtyTwoLevelsCannotBeSnapshotted)
{
    for (const int32_t levels : {32, 33}) {
        // Sprite 100 is the container; each sprite above it holds the one
        // below; sprite 9 at depth 1 of the movie holds the top one.
        std::string definitions = "sprite 100\n  frame\nend\n";
        // For 32 levels this defines sprites 101 to 130; with 100 below them and 9 above, the
        // chain is 32 sprites long. Ids rise so that each sprite places one already defined.
        for (int32_t id = 101; id < 100 + levels - 1; ++id)
            definitions += "sprite " + std::to_string(id) + "\n  place " + std::to_string(id - 1) + " depth 1\n  frame\nend\n";
        SObject* node = container(definitions, "  place " + std::to_string(100 + levels - 2) + " depth 1\n");
        // Sprite 100 has no children, so the walk down ends on it.
        while (node->firstChild())
            node = node->firstChild();
        auto core = snapshot(node);
        EXPECT_EQ(core != nullptr, levels == 32) << levels;
        if (core)
            EXPECT_EQ(core->findContainer(), node);
    }
}

TEST_F(TextSnapshotCoreTest, ATextThatWentIsNotFoundButKeepsItsIndexes)
{
    SObject* sprite = container(text(2, "0 100 1 100") + text(3, "2 100 3 100"),
                                "  place 2 depth 1\n  place 3 depth 2\n");
    auto core = snapshot(sprite);
    // Taken before the removal, while cd is still the second child.
    SObject* cd = sprite->firstChild()->nextSibling();
    ASSERT_TRUE(ChildRemoval::removeChildAtDepth(sprite, 1));
    core->setSelected(2, 2, true);
    EXPECT_TRUE(cd->getSelected(0, 0)) << "index 2 is still the c";
    // Without line ends the removed text's characters are still returned; with them, only the text
    // still in place is.
    EXPECT_EQ(utf8(core->getText(0, 3, false)), "abcd");
    EXPECT_EQ(utf8(core->getText(0, 3, true)), "cd");
}

} // namespace
} // namespace coreplayer::test
