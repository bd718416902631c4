// The argument checks, option tables and geometry objects natives share.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "player/core/vm/PlayerToplevel.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "tests/api/MessageTexts.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/e4x/XmlClass.h"

namespace coreplayer {
namespace {

class PlayerToplevelChecksTest : public PlayerVmCoreFixture {
protected:
    razuvez::String* string(const char* text) { return core->newStringFromUtf8CString(text); }
    // The std::string is copied out before the temporary view goes, so the result does not depend
    // on the view's lifetime.
    std::string text(razuvez::Atom value) { return razuvez::StringUtf8View(core->convertToString(value)).c_str(); }
    // The error a body raised, or "ok".
    template <typename Body>
    std::string failure(Body body)
    {
        // Turning success into "ok" lets the tables below compare passing and raising calls
        // through one column of text.
        const RaisedError error = raised(body);
        return error.raised ? error.text : "ok";
    }
    // The named Number properties of an object, comma-separated.
    std::string numbers(razuvez::Atom object, std::initializer_list<const char*> names)
    {
        // A comma goes in front of each value but the first, so the result follows the order of
        // the names: x and y of 1 and -2 give "1,-2".
        std::string out;
        for (const char* name : names) {
            out += out.empty() ? "" : ",";
            out += text(toplevel->getPublicProperty(object, core->internCString(name)));
        }
        return out;
    }

    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        // Needs the core that the base SetUp makes, so it comes second. TearDown goes the other
        // way round and drops the texts while the core is still there.
        texts.emplace(core);
    }
    void TearDown() override
    {
        texts.reset();
        PlayerVmCoreFixture::TearDown();
    }

    // Optional because it can be built only once the core exists, which is later than the
    // fixture's construction.
    std::optional<api::MessageTexts> texts;
};

// The rows sit on both sides of each limit: index 0 passes and -3 raises, 2 of 2 arguments are
// enough and 1 of 3 is too few. The errors are compared as whole sentences, so a swapped parameter
// name or count fails as well.
TEST_F(PlayerToplevelChecksTest, ChecksRaiseTheirErrorsNamingParameterAndValues)
{
    int value = 1;
    struct Case {
        const char* what;
        std::function<void()> body;
        const char* expected;
    };
    const Case cases[] = {
        {"present", [&] { toplevel->checkNotNull(&value, "target"); }, "ok"},
        {"null", [&] { toplevel->checkNotNull(nullptr, "target"); },
         "TypeError: Error #2007: Parameter target must be non-null."},
        {"zero", [&] { toplevel->checkNonNegative(0, "index"); }, "ok"},
        {"negative", [&] { toplevel->checkNonNegative(-3, "index"); },
         "RangeError: Error #2027: Parameter index must be a non-negative number; got -3."},
        {"enough", [&] { toplevel->checkArgumentCount(2, 2); }, "ok"},
        {"too few", [&] { toplevel->checkArgumentCount(1, 3); },
         "ArgumentError: Error #2001: Too few arguments were specified; got 1, 3 expected."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.body), c.expected) << c.what;
}

TEST_F(PlayerToplevelChecksTest, NumberArraysFillFloatsAndPadWithZero)
{
    razuvez::ArrayObject* array = razuvez::ArrayClass::of(toplevel)->newArray(2);
    array->setByIndex(0, core->atomFromDouble(1.5));
    // A string element is converted like any other value, so "0.1" arrives as 0.1f.
    array->setByIndex(1, string("0.1")->toAtom());
    // Filled with 9 so that the two padded places prove they were written: two elements into four
    // floats have to leave 1.5, 0.1, 0, 0.
    float out[4] = {9, 9, 9, 9};
    ASSERT_EQ(failure([&] { toplevel->numberArrayToFloats(array->toAtom(), out, 4); }), "ok");
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1.5f, 0.1f, 0.0f, 0.0f}));
    EXPECT_EQ(PlayerToplevel::asArray(array->toAtom()), array);

    // A string that looks like a list is not split, and neither null nor a number counts as an
    // array. asArray answers these with null, while the conversion raises.
    for (const razuvez::Atom notArray : {string("1,2")->toAtom(), razuvez::nullObjectAtom, razuvez::intAtom(3)}) {
        EXPECT_EQ(PlayerToplevel::asArray(notArray), nullptr);
        EXPECT_EQ(failure([&] { toplevel->numberArrayToFloats(notArray, out, 4); }),
                  "ArgumentError: Error #2005: Parameter 0 is of the incorrect type. Should be type Array.");
    }
}

TEST_F(PlayerToplevelChecksTest, OptionNamesMapToTheirNumbersExactly)
{
    // Two names share the value 1. Both read as 1, but the way back from 1 to a name has to choose
    // one of them.
    const PlayerToplevel::EnumName names[] = {{"none", 0}, {"round", 1}, {"square", 2}, {"rounded", 1}};
    struct Case {
        const char* text;
        const char* expected;
    };
    // The match is exact, so "Round" fails on its capital. An empty name is merely an unknown one,
    // error 2008, whereas a null name is a TypeError of its own, 2007.
    const Case cases[] = {
        {"round", "1"},
        {"square", "2"},
        {"Round", "ArgumentError: Error #2008: Parameter caps must be one of the accepted values."},
        {"", "ArgumentError: Error #2008: Parameter caps must be one of the accepted values."},
        {nullptr, "TypeError: Error #2007: Parameter caps must be non-null."},
    };
    for (const Case& c : cases) {
        razuvez::String* given = c.text ? string(c.text) : nullptr;
        int32_t found = -1;
        const std::string seen = failure([&] { found = toplevel->lookupEnumString(names, "caps", given); });
        // On success the number found is compared as text, otherwise the error, so one expected
        // column serves both outcomes.
        EXPECT_EQ(seen == "ok" ? std::to_string(found) : seen, c.expected) << (c.text ? c.text : "null");
    }
    // Interned constants compare by identity: "round" and "square" are
    // constant strings 224 and 223.
    const PlayerToplevel::EnumConstant constants[] = {{224, 1}, {223, 2}};
    for (const Case& c : cases) {
        // The name is made without asking for an interned string and still has to match its
        // constant, so callers need not intern names first.
        razuvez::String* given = c.text ? string(c.text) : nullptr;
        int32_t found = -1;
        const std::string seen = failure([&] { found = toplevel->lookupEnumConstant(constants, "caps", given); });
        EXPECT_EQ(seen == "ok" ? std::to_string(found) : seen, c.expected) << (c.text ? c.text : "null");
    }

    // The reverse lookup takes the first row with the value: 1 gives "round" from the second row,
    // not "rounded" from the fourth. No row has 7, so that raises.
    razuvez::String* name = nullptr;
    ASSERT_EQ(failure([&] { name = toplevel->enumStringForValue(names, "caps", 1); }), "ok");
    EXPECT_EQ(text(name->toAtom()), "round") << "the first row of the value";
    EXPECT_EQ(failure([&] { toplevel->enumStringForValue(names, "caps", 7); }),
              "ArgumentError: Error #2008: Parameter caps must be one of the accepted values.");
}

TEST_F(PlayerToplevelChecksTest, BlendModeNamesAreTheirPositions)
{
    // The order of this list is the expected numbering, from "opaque" at 0 to "shader" at 15; a
    // name moved or inserted here shifts the numbers after it.
    const char* modes[] = {"opaque", "normal", "layer", "multiply", "screen", "lighten", "darken", "difference",
                           "add", "subtract", "invert", "alpha", "erase", "overlay", "hardlight", "shader"};
    for (int32_t mode = 0; mode < 16; ++mode) {
        int32_t found = -1;
        ASSERT_EQ(failure([&] { found = toplevel->blendModeFromString(string(modes[mode])); }), "ok") << modes[mode];
        EXPECT_EQ(found, mode) << modes[mode];
    }
    // Null raises 2008 here, like any unknown name, and not the 2007 of the option lookups above.
    // The cast gives the null the type that the list needs.
    for (razuvez::String* other : {string("Normal"), string("none"), static_cast<razuvez::String*>(nullptr)}) {
        EXPECT_EQ(failure([&] { toplevel->blendModeFromString(other); }),
                  "ArgumentError: Error #2008: Parameter blendMode must be one of the accepted values.");
    }
}

TEST_F(PlayerToplevelChecksTest, RequestTextsOfXmlAreTheirMarkup)
{
    // Slot 0 is the receiver, left null, and construct counts only the markup in slot 1.
    razuvez::Atom argv[2] = {razuvez::nullObjectAtom, string("<a><b>x</b></a>")->toAtom()};
    razuvez::Atom xml = razuvez::undefinedAtom;
    ASSERT_EQ(failure([&] { xml = razuvez::XmlClass::of(toplevel)->construct(1, argv); }), "ok");
    razuvez::Atom simple[2] = {razuvez::nullObjectAtom, string("<b>x</b>")->toAtom()};
    razuvez::Atom simpleXml = razuvez::XmlClass::of(toplevel)->construct(1, simple);

    // An element with child elements is printed over several lines with an indent of two spaces.
    // An element that holds only text is the telling case: an ordinary string conversion of XML
    // would give just "x", but a request has to carry the tags.
    EXPECT_EQ(text(toplevel->toRequestString(xml)->toAtom()), "<a>\n  <b>x</b>\n</a>");
    EXPECT_EQ(text(toplevel->toRequestString(simpleXml)->toAtom()), "<b>x</b>") << "not its text content";
    EXPECT_EQ(text(toplevel->toRequestString(core->atomFromDouble(2.5))->toAtom()), "2.5");
    EXPECT_EQ(text(toplevel->toRequestString(razuvez::nullObjectAtom)->toAtom()), "null");
}

TEST_F(PlayerToplevelChecksTest, GeometryObjectsComeFromThePlayersRecords)
{
    const char* rect[] = {"x", "y", "width", "height"};
    razuvez::Atom made = razuvez::undefinedAtom;
    ASSERT_EQ(failure([&] { made = toplevel->newRectangle(1, -2, 30, 40); }), "ok");
    EXPECT_EQ(numbers(made, {rect[0], rect[1], rect[2], rect[3]}), "1,-2,30,40");
    // The arguments are left, top, right and bottom: the width is 4 - 1.5 = 2.5 and the height -1
    // - 2 = -3. A negative size is kept, not clamped or swapped.
    EXPECT_EQ(numbers(toplevel->newRectangleFromBounds(1.5, 2, 4, -1), {rect[0], rect[1], rect[2], rect[3]}),
              "1.5,2,2.5,-3");
    EXPECT_EQ(numbers(toplevel->newPoint(0.25, -8), {"x", "y"}), "0.25,-8");

    // Multipliers are stored in 256ths and offsets as they are: 128 becomes 0.5, -64 becomes -0.25
    // and 512 becomes 2, while the offset -255 stays -255.
    ColorTransform transform;
    transform.red = {128, -255};
    transform.green = {256, 10};
    transform.blue = {-64, 0};
    transform.alpha = {512, 255};
    EXPECT_EQ(numbers(toplevel->newColorTransform(transform),
                      {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier", "redOffset",
                       "greenOffset", "blueOffset", "alphaOffset"}),
              "0.5,1,-0.25,2,-255,10,0,255");

    // In the fixed form kOne stands for 1, so a and b read as 2 and 0.5. The untouched c and d
    // show that a new MATRIX starts as the identity. The translation is in twentieths: 30 / 20 =
    // 1.5 and -5 / 20 = -0.25.
    MATRIX fixed;
    fixed.a = MATRIX::kOne * 2;
    fixed.b = MATRIX::kOne / 2;
    fixed.tx = 30;
    fixed.ty = -5;
    EXPECT_EQ(numbers(toplevel->newMatrix(fixed), {"a", "b", "c", "d", "tx", "ty"}), "2,0.5,0,1,1.5,-0.25");
    MATRIX floats;
    // The form says how a to d are held, here as floats that pass through unscaled. The
    // translation keeps its twentieths in this form too, so 200 gives 10.
    floats.form = MATRIX::kFloat;
    floats.setFloats(-1.25f, 0, 0.5f, 3);
    floats.tx = 200;
    EXPECT_EQ(numbers(toplevel->newMatrix(floats), {"a", "b", "c", "d", "tx", "ty"}), "-1.25,0,0.5,3,10,0");
}

} // namespace
} // namespace coreplayer
