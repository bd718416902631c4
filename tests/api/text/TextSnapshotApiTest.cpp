// A container's TextSnapshot over its static text: two texts "ab" and "cd"
// (one below the other) read, searched, selected, hit and reported glyph by
// glyph.

#include <optional>
#include <string>

#include "api/ApiIndices.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/display/TextSelection.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/MessageTexts.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Glyphs a, b, c, d of 512 units across, ascent 768 and descent 256 units;
// each text 12 pixels high, "ab" on a baseline at 12 pixels, "cd" at 40.
constexpr const char* kSnapshotDefinitions =
    "font 1 version 2 name \"Plain\" layout ascent 768 descent 256\n"
    "  glyph 97 advance 512\n  glyph 98 advance 512\n  glyph 99 advance 512\n  glyph 100 advance 512\nend\n"
    "text 2 bounds 0 2000 0 800\n  record font 1 height 240 y 12px glyphs 0 120 1 120\nend\n"
    "text 3 bounds 0 2000 0 1200\n  record font 1 height 240 y 40px glyphs 2 120 3 120\nend\n";

// Shows a movie holding the two static texts and keeps the root's snapshot for the tests, which
// question it through ask. Coordinates in the tests are pixels, while heights and advances in the
// definitions are twentieths of one: height 240 is 12 pixels and advance 120 is 6. So a and c span
// x 0 to 6, b and d 6 to 12.
class TextSnapshotApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        loadMovie(std::string(kSnapshotDefinitions) + "abc data " + hexOperand(block.stub())
                  + "\nframe\nplace 2 depth 1\nplace 3 depth 2\nframe\n");
        // The texts are placed after the first frame, so the snapshot can be taken only once the
        // second is showing. A fatal failure here leaves texts empty, which the reset in TearDown
        // accepts.
        ASSERT_NO_FATAL_FAILURE(showSecondFrame());
        snapshot = hold(razuvez::atomObject(get(atomOf(root), "textSnapshot")))->toAtom();
        texts.emplace(core);
    }

    void TearDown() override
    {
        // MessageTexts was built on core, so it goes before the base class takes its own things
        // down.
        texts.reset();
        EventApiFixture::TearDown();
    }

    std::string ask(const char* method, std::initializer_list<Atom> arguments)
    {
        return outcome([&] { return call(snapshot, method, arguments); });
    }
    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }
    Atom num(double value) { return core->atomFromDouble(value); }
    // The result may be null, so a test asserts on it before reading the colour.
    const TextSelection* selectionOf(const SObject* node) const { return node->aux().textSelection; }

    Atom snapshot = razuvez::undefinedAtom;
    std::optional<MessageTexts> texts;
};

TEST_F(TextSnapshotApiTest, TheSnapshotReadsAndSearchesTheTextsOneAfterAnother)
{
    using razuvez::intAtom;
    struct Case {
        const char* method;
        std::initializer_list<Atom> arguments;
        const char* expected;
    };
    // The end given to getText is included: 0 to 2 gives three glyphs. Indexes outside the text
    // are clamped, and an end before the start still gives the glyph at the start, as 3 to 1 gives
    // "d". The last argument of findText asks for matching case; "BC" is found at 1 although b and
    // c belong to different texts.
    const Case cases[] = {
        {"getText", {intAtom(0), intAtom(2)}, "abc"},
        {"getText", {intAtom(0), intAtom(3), razuvez::trueAtom}, "ab\ncd"},
        {"getText", {intAtom(-5), intAtom(99)}, "abcd"},
        {"getText", {intAtom(3), intAtom(1)}, "d"},
        {"findText", {intAtom(0), str("BC"), razuvez::falseAtom}, "1"},
        {"findText", {intAtom(0), str("BC"), razuvez::trueAtom}, "-1"},
        {"findText", {intAtom(2), str("b"), razuvez::falseAtom}, "-1"},
        {"findText", {intAtom(4), str("d"), razuvez::falseAtom}, "-1"},
        {"findText", {intAtom(0), razuvez::nullObjectAtom, razuvez::falseAtom},
         "TypeError: Error #2007: Parameter textToFind must be non-null."},
    };
    EXPECT_EQ(text(get(snapshot, "charCount")), "4");
    for (const Case& c : cases)
        EXPECT_EQ(ask(c.method, c.arguments), c.expected) << c.method << " " << c.expected;
}

TEST_F(TextSnapshotApiTest, SelectionsSpanTheTextsAndTakeTheirColour)
{
    using razuvez::intAtom;
    // Children come in depth order: "ab" was placed at depth 1 and "cd" at depth 2.
    const SObject* ab = root->firstChild();
    ASSERT_NE(ab, nullptr);
    const SObject* cd = ab->nextSibling();
    ASSERT_NE(cd, nullptr);
    // Unlike in getText, the end is left out here: 0 to 3 selects a, b and c, but not d.
    EXPECT_EQ(ask("setSelected", {intAtom(0), intAtom(3), razuvez::trueAtom}), "undefined");
    EXPECT_EQ(ask("getSelectedText", {}), "abc");
    EXPECT_EQ(ask("getSelectedText", {razuvez::trueAtom}), "ab\nc");
    EXPECT_EQ(ask("getSelected", {intAtom(3), intAtom(4)}), "false") << "the end is not tested";
    // One selected glyph in the range is enough: c is selected and d is not.
    EXPECT_EQ(ask("getSelected", {intAtom(2), intAtom(4)}), "true");
    EXPECT_EQ(ask("setSelected", {intAtom(0), intAtom(2), razuvez::falseAtom}), "undefined");
    EXPECT_EQ(ask("getSelected", {intAtom(0), intAtom(2)}), "false") << "getSelected(0, 2) tests two";
    EXPECT_EQ(ask("getSelectedText", {}), "c");

    EXPECT_EQ(ask("setSelectColor", {}), "undefined");
    // No glyph of "ab" is selected any more, yet its selection record is still there and takes the
    // colour.
    ASSERT_NE(selectionOf(ab), nullptr);
    EXPECT_EQ(selectionOf(ab)->color, 0xffffff00u) << "yellow";
    EXPECT_EQ(ask("setSelectColor", {intAtom(0x123456)}), "undefined");
    // Script gives the colour without alpha; it is stored opaque, so 0x123456 becomes 0xff123456.
    EXPECT_EQ(selectionOf(cd)->color, 0xff123456u);
}

TEST_F(TextSnapshotApiTest, APointHitsTheGlyphUnderItOrWithinTheDistanceTheNearest)
{
    struct Case {
        double x, y, distance;
        const char* expected;
    };
    // With ascent 9 and descent 3 pixels, "ab" covers y 3 to 15 and "cd" 31 to 43. The point (3,
    // 25) lies in the gap, 10 below a but 6 above c, so within 100 the answer is c, index 2. The
    // point (20, 10) is 8 to the right of b: too far for a distance of 1.
    const Case cases[] = {
        {3, 10, 0, "0"},   {9, 10, 0, "1"},  {9, 38, 0, "3"},   {3, 25, 0, "-1"},
        {3, 25, 100, "2"}, {20, 10, 1, "-1"}, {20, 10, 40000, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask("hitTestTextNearPos", {num(c.x), num(c.y), num(c.distance)}), c.expected)
            << c.x << "," << c.y << " within " << c.distance;
}

TEST_F(TextSnapshotApiTest, RunInformationComesAsPlainObjectsThroughTheAmfReader)
{
    ASSERT_EQ(ask("setSelected", {razuvez::intAtom(1), razuvez::intAtom(3), razuvez::trueAtom}), "undefined");
    // The selection above leaves its end out and so covers b and c; the end given here is
    // included, so 1 to 2 also means b and c, and two rows come back.
    const Atom rows = hold(razuvez::atomObject(call(snapshot, "getTextRunInfo", {razuvez::intAtom(1), razuvez::intAtom(2)})))->toAtom();
    ASSERT_EQ(text(get(rows, "length")), "2");
    const Atom second = get(rows, "1");
    EXPECT_EQ(text(second), "[object Object]");
    struct Case {
        const char* property;
        const char* expected;
    };
    // The second row is c, the first glyph of its run. Its baseline is at 40, so its box runs from
    // 40 + 3 = 43 at the bottom to 40 - 9 = 31 at the top, and its advance of 120 puts corner1x at
    // 6.
    const Case cases[] = {
        {"font", "Plain"},       {"color", "0"}, {"indexInRun", "0"},   {"height", "12"},
        {"matrix_a", "1"},       {"matrix_b", "0"},       {"matrix_tx", "0"},    {"matrix_ty", "40"},
        {"selected", "true"},    {"corner0x", "0"},       {"corner1x", "6"},     {"corner0y", "43"},
        {"corner2y", "31"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(get(second, c.property)), c.expected) << c.property;
    // The first row is b, the second glyph of "ab": the index counts within the run, not within
    // the snapshot.
    EXPECT_EQ(text(get(get(rows, "0"), "indexInRun")), "1");
}

} // namespace
} // namespace coreplayer::api
