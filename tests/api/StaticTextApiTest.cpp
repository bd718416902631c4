// The StaticText a timeline places: made by the player for its node, its
// text read from the glyphs, with lines parted by a line feed in content of
// version 10 on and run together before.

#include <string>

#include "api/ApiIndices.h"
#include "api/display/StaticTextObject.h"
#include "player/display/SObject.h"
#include "tests/api/EventTestSupport.h"

namespace coreplayer::api {
namespace {

// "Hi" over "!H", in a font whose three glyphs are 'H', 'i' and '!'.
constexpr const char* kStaticTextDefinitions = "font 1 version 2 name \"Plain\"\n  glyph 72\n  glyph 105\n  glyph 33\nend\n"
                                               "text 2 bounds 0 2000 0 800\n"
                                               "  record font 1 height 240 y 12px glyphs 0 100 1 120\n"
                                               "  record y 30px glyphs 2 100 0 100\n"
                                               "end\n";

class StaticTextApiTest : public EventApiFixture {
protected:
    // The script object of the static text the movie of the version places.
    razuvez::Atom placedText(int32_t version)
    {
        loadMovie(std::string(kStaticTextDefinitions) + "abc data " + hexOperand(block.stub())
                      + "\nframe\nplace 2 depth 1\nframe\n",
                  version);
        showSecondFrame();
        const SObject* node = root ? root->firstChild() : nullptr;
        if (!node || !node->getScriptObject()) {
            ADD_FAILURE() << "no script object for the placed text";
            return razuvez::nullObjectAtom;
        }
        return atomOf(node);
    }
};

TEST_F(StaticTextApiTest, TheTimelinesTextReadsItsLinesByTheContentVersion)
{
    struct Case {
        int32_t version;
        const char* expected;
    };
    for (const Case& c : {Case{10, "Hi\n!H"}, Case{9, "Hi!H"}}) {
        const razuvez::Atom placed = placedText(c.version);
        ASSERT_TRUE(razuvez::isObjectAtom(placed));
        EXPECT_EQ(text(placed), "[object StaticText]");
        EXPECT_EQ(outcome([&] { return get(placed, "text"); }), c.expected) << "version " << c.version;
    }
}

TEST_F(StaticTextApiTest, AStaticTextWithoutGlyphsReadsNull)
{
    loadMovie("text 2\nend\nabc data " + hexOperand(block.stub()) + "\nframe\nplace 2 depth 1\nframe\n");
    showSecondFrame();
    const SObject* node = root->firstChild();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getScriptObject(), nullptr);
    EXPECT_EQ(outcome([&] { return get(atomOf(node), "text"); }), "null");
}

} // namespace
} // namespace coreplayer::api
