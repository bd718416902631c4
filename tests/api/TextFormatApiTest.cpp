// A TextFormat reads null for every property it was not given, converts
// what it is given as script converts (rounding, ToUint32, truth), refuses
// unknown align texts and a null display, cuts font names at markup, and
// keeps its given-bits in step; the name classes hold their exact texts.

#include <limits>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/text/TextFormatObject.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class TextFormatApiTest : public ApiCallFixture {
protected:
    // Looks the class up anew through the toplevel; constructors take it as receiver, and the name
    // classes are read through it for their constants.
    Atom classAtom(uint32_t classId) { return PlayerToplevel::from(toplevel)->apiClass(classId)->toAtom(); }

    // The arguments live in a plain array: a raising constructor leaves by a
    // long jump, which runs no destructor.
    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        // Slot 0 holds the class, which leaves room for 15 arguments; the longest call in these
        // tests passes 13. The number of arguments is not checked against the array. Because of
        // the increment before the store, the first argument lands in slot 1 and argc leaves out
        // the receiver.
        Atom argv[16] = {classAtom(classId)};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return razuvez::atomObject(argv[0])->construct(argc, argv);
    }

    Atom newFormat(std::initializer_list<Atom> arguments = {})
    {
        Atom made = razuvez::undefinedAtom;
        // Only raised hears of an error, so the atom is carried out by reference. A constructor
        // that raises is reported here, with its text, before the atom is used.
        const RaisedError error = raised([&] { made = construct(classes::zephyl_text_TextFormat, arguments); });
        EXPECT_FALSE(error.raised) << error.text;
        return hold(razuvez::atomObject(made))->toAtom();
    }

    // The property's text after the assignment, or the assignment's error.
    std::string assigned(Atom format, const char* name, Atom value)
    {
        // The read shares the closure with the assignment, so a setter that raises ends both and
        // the error becomes the answer.
        return outcome([&] {
            toplevel->setPublicProperty(format, core->internCString(name), value);
            return get(format, name);
        });
    }

    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }
    Atom num(double value) { return core->atomFromDouble(value); }
    Atom array(std::vector<Atom> values)
    {
        return razuvez::ArrayClass::of(toplevel)->newArrayFromValues(values.data(), uint32_t(values.size()))->toAtom();
    }
    // Refers to the live record, not a copy, so the bits seen are those of the moment. The atom
    // must be a TextFormat, as the cast is unchecked.
    TextFormatRecord& recordOf(Atom format) { return static_cast<TextFormatObject*>(razuvez::atomObject(format))->record(); }

    // Leaves out display, the one property a new format does not read as null.
    static constexpr const char* kProperties[] = {
        "align", "blockIndent", "bold", "bullet", "color", "font", "indent", "italic", "kerning", "leading",
        "leftMargin", "letterSpacing", "rightMargin", "size", "tabStops", "target", "underline", "url"};
};

TEST_F(TextFormatApiTest, ANewFormatReadsNullEverywhereButDisplay)
{
    const Atom format = newFormat();
    for (const char* name : kProperties)
        EXPECT_EQ(text(get(format, name)), "null") << name;
    EXPECT_EQ(text(get(format, "display")), "block");
    // The "block" that display reads is a default, not something given, so it sets no bit.
    EXPECT_EQ(recordOf(format).setMask, 0u);
}

TEST_F(TextFormatApiTest, AssignmentsConvertAsScriptDoes)
{
    struct Case {
        const char* property;
        Atom value;
        const char* reads;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Colours wrap to 32 bits and read back signed: 4278190080 is 0xff000000, which reads
    // -16777216. Whole-number sizes round halves upwards, so 7.5 gives 8 and -2.5 gives -2, and
    // they stop at the 32-bit limits instead of wrapping. A text that is no number gives 0 for
    // size but stays NaN for letterSpacing, which keeps fractions. By script's truth the text
    // "false" is true and only the empty text is false. An unknown display reads null, whereas an
    // unknown align raises.
    const Case cases[] = {
        {"color", num(4278190080.0), "-16777216"},
        {"color", num(-1), "-1"},
        {"color", str("0x00ff00"), "65280"},
        {"size", str("12.6"), "13"},
        {"size", str("twelve"), "0"},
        {"size", num(-2.5), "-2"},
        {"size", num(infinity), "2147483647"},
        {"size", num(1e20), "2147483647"},
        {"leftMargin", num(-infinity), "-2147483648"},
        {"leading", num(-1e20), "-2147483648"},
        {"indent", razuvez::trueAtom, "1"},
        {"blockIndent", num(7.5), "8"},
        {"rightMargin", num(3.49), "3"},
        {"letterSpacing", num(1.25), "1.25"},
        {"letterSpacing", str("x"), "NaN"},
        {"bold", str(""), "false"},
        {"bold", str("false"), "true"},
        {"italic", razuvez::intAtom(0), "false"},
        {"underline", razuvez::intAtom(2), "true"},
        {"kerning", razuvez::trueAtom, "true"},
        {"bullet", razuvez::falseAtom, "false"},
        {"align", str("justify"), "justify"},
        {"align", str("Center"), "ArgumentError: Error #2008"},
        {"align", str("start"), "ArgumentError: Error #2008"},
        {"align", str("end"), "ArgumentError: Error #2008"},
        {"display", str("inline"), "inline"},
        {"display", str("none"), "none"},
        {"display", str("table"), "null"},
        {"display", razuvez::nullObjectAtom, "TypeError: Error #2007"},
        {"font", str("Vera<b>"), "Vera"},
        {"font", str("A\"B"), "A"},
        {"font", str("A\\B"), "A"},
        {"font", str("Tab\there"), "Tab"},
        {"font", str("Sans>"), "Sans"},
        {"font", str(""), ""},
        {"url", str(""), ""},
        {"target", str("_blank"), "_blank"},
    };
    for (const Case& c : cases) {
        const std::string got = assigned(newFormat(), c.property, c.value);
        // Compares as many characters as the expected text has, so an error case can name just its
        // type and number and leave out the message that may follow.
        EXPECT_EQ(got.substr(0, std::string(c.reads).size()), c.reads) << c.property << " = " << text(c.value);
    }
}

TEST_F(TextFormatApiTest, ARefusedValueKeepsThePreviousOne)
{
    const Atom format = newFormat();
    // A valid value goes in first; on a new format, a refused one could not be told from one that
    // was cleared. The same pattern is used for display below.
    EXPECT_EQ(assigned(format, "align", str("right")), "right");
    EXPECT_EQ(assigned(format, "align", str("CENTER")).substr(0, 26), "ArgumentError: Error #2008");
    EXPECT_EQ(text(get(format, "align")), "right");
    EXPECT_EQ(assigned(format, "display", str("none")), "none");
    EXPECT_EQ(assigned(format, "display", razuvez::nullObjectAtom).substr(0, 22), "TypeError: Error #2007");
    EXPECT_EQ(text(get(format, "display")), "none");
    // Created after the prefix checks because only the last check needs the full sentence with the
    // parameter's name.
    const MessageTexts messages(core);
    const std::string message = outcome([&] {
        toplevel->setPublicProperty(format, core->internCString("align"), str("start"));
        return razuvez::undefinedAtom;
    });
    EXPECT_EQ(message, "ArgumentError: Error #2008: Parameter align must be one of the accepted values.");
}

TEST_F(TextFormatApiTest, NullAndUndefinedUnsetAPropertyAndClearOnlyItsBit)
{
    const Atom format = newFormat();
    // The text "1" is accepted by all seven, whether they hold a number, a truth value or a
    // string, so one loop sets seven bits.
    for (const char* name : {"size", "color", "bold", "font", "url", "target", "letterSpacing"})
        assigned(format, name, str("1"));
    EXPECT_EQ(assigned(format, "align", str("1")).substr(0, 26), "ArgumentError: Error #2008");
    EXPECT_EQ(text(get(format, "align")), "null") << "the refused text never set it";
    assigned(format, "align", str("left"));
    // Taken before anything is unset, so the final check can show that exactly the bits of size
    // and url went and the other six stayed.
    const uint32_t all = recordOf(format).setMask;
    EXPECT_EQ(all, uint32_t(TextFormatRecord::kSize | TextFormatRecord::kColor | TextFormatRecord::kBold
                            | TextFormatRecord::kFont | TextFormatRecord::kUrl | TextFormatRecord::kTarget
                            | TextFormatRecord::kAlign | TextFormatRecord::kLetterSpacing));
    // Undefined and null are both tried, on two different properties, and each has to remove the
    // value together with its bit.
    EXPECT_EQ(assigned(format, "size", razuvez::undefinedAtom), "null");
    EXPECT_EQ(assigned(format, "url", razuvez::nullObjectAtom), "null");
    EXPECT_EQ(recordOf(format).setMask, all & ~uint32_t(TextFormatRecord::kSize | TextFormatRecord::kUrl));
}

TEST_F(TextFormatApiTest, FontNamesAreCutAtMarkupAndAfterSixtyFourUnits)
{
    const std::string longName(70, 'x');
    const Atom format = newFormat();
    // Seventy characters go in and sixty-four come out; the name is shortened, not refused.
    EXPECT_EQ(assigned(format, "font", str(longName.c_str())), std::string(64, 'x'));
    // The hex escape ends before the "S", which is no hex digit, so the text holds one delete
    // character, and the name is cut there.
    EXPECT_EQ(assigned(format, "font", str("Dejavu\x7fSans")), "Dejavu");
    // Repeated assignments of font set one and the same bit and touch no other.
    EXPECT_EQ(recordOf(format).setMask, uint32_t(TextFormatRecord::kFont));
}

TEST_F(TextFormatApiTest, TabStopsAreRoundedAndAnEmptyListLeavesTheBitAlone)
{
    const Atom format = newFormat();
    // The steps depend on their order. An empty list on a new format sets nothing, so the property
    // still reads null; the same list after real stops leaves the bit set and reads as an empty
    // list.
    EXPECT_EQ(assigned(format, "tabStops", array({})), "null");
    EXPECT_EQ(assigned(format, "tabStops", array({razuvez::intAtom(10), razuvez::intAtom(20)})), "10,20");
    // Stops are converted like the other whole numbers: 9.6 rounds to 10, a text that is no number
    // becomes 0, and 1e20 stops at the largest 32-bit value.
    EXPECT_EQ(assigned(format, "tabStops", array({num(9.6), str("x"), num(1e20)})), "10,0,2147483647");
    EXPECT_EQ(assigned(format, "tabStops", array({})), "") << "given, without stops";
    EXPECT_EQ(recordOf(format).tabStopCount(), 0);
    // Null, unlike an empty list, takes the property away altogether.
    EXPECT_EQ(assigned(format, "tabStops", razuvez::nullObjectAtom), "null");
    const Atom stops = get(newFormat(), "tabStops");
    EXPECT_EQ(text(stops), "null");
}

TEST_F(TextFormatApiTest, TheConstructorSetsOnlyWhatItIsGiven)
{
    const Atom u = razuvez::undefinedAtom;
    const Atom n = razuvez::nullObjectAtom;
    // The fifth and sixth arguments are undefined and null, so italic and underline stay unset
    // even though later arguments follow them. The size shows that the constructor converts as the
    // setters do, 12.4 becoming 12.
    const Atom format = newFormat({str("Sans"), num(12.4), num(0xff0000), razuvez::trueAtom, u, n, str("http://x/"),
                                   str("_self"), str("center"), razuvez::intAtom(1), razuvez::intAtom(2),
                                   razuvez::intAtom(3), razuvez::intAtom(4)});
    // Besides the two skipped arguments, blockIndent and kerning read null because the constructor
    // has no argument for them here, and display keeps its default.
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"font", "Sans"},       {"size", "12"},       {"color", "16711680"}, {"bold", "true"},
        {"italic", "null"},     {"underline", "null"}, {"url", "http://x/"},  {"target", "_self"},
        {"align", "center"},    {"leftMargin", "1"},   {"rightMargin", "2"},  {"indent", "3"},
        {"leading", "4"},       {"blockIndent", "null"}, {"kerning", "null"}, {"display", "block"}};
    for (const auto& [name, reads] : expected)
        EXPECT_EQ(text(get(format, name)), reads) << name;
    // Eight undefined values lead up to align, the ninth argument. Its names are case-sensitive in
    // the constructor too, so "Left" raises.
    EXPECT_EQ(outcome([&] { return construct(classes::zephyl_text_TextFormat, {u, u, u, u, u, u, u, u, str("Left")}); })
                  .substr(0, 26),
              "ArgumentError: Error #2008");
}

TEST_F(TextFormatApiTest, TheNameClassesHoldTheirExactTexts)
{
    struct Case {
        uint32_t classId;
        const char* constant;
        const char* text;
    };
    // The constants are read from the class itself, without an instance. START exists here
    // although a TextFormat's align refuses the text "start", so a name in this table does not
    // mean that every setter takes it.
    const Case cases[] = {
        {classes::zephyl_text_TextFormatAlign, "START", "start"},
        {classes::zephyl_text_TextFormatAlign, "JUSTIFY", "justify"},
        {classes::zephyl_text_TextFormatDisplay, "INLINE", "inline"},
        {classes::zephyl_text_TextFormatDisplay, "BLOCK", "block"},
        {classes::zephyl_text_AntiAliasType, "ADVANCED", "advanced"},
        {classes::zephyl_text_FontStyle, "BOLD_ITALIC", "boldItalic"},
        {classes::zephyl_text_FontType, "EMBEDDED_CFF", "embeddedCFF"},
        {classes::zephyl_text_GridFitType, "SUBPIXEL", "subpixel"},
        {classes::zephyl_text_TextColorType, "DARK_COLOR", "dark"},
        {classes::zephyl_text_TextDisplayMode, "LCD", "lcd"},
        {classes::zephyl_text_TextFieldAutoSize, "CENTER", "center"},
        {classes::zephyl_text_TextFieldType, "INPUT", "input"},
        {classes::zephyl_text_TextFieldType, "DYNAMIC", "dynamic"},
        {classes::zephyl_text_TextInteractionMode, "SELECTION", "selection"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(get(classAtom(c.classId), c.constant)), c.text) << c.constant;
}

TEST_F(TextFormatApiTest, ValueClassesTakeEveryValueInOrder)
{
    // The values 1 to 6 all differ, so two swapped arguments would show up in the loop, which
    // expects the property at position i to read i + 1.
    const Atom metrics = construct(classes::zephyl_text_TextLineMetrics,
                                   {num(1), num(2), num(3), num(4), num(5), num(6)});
    const char* names[] = {"x", "width", "height", "ascent", "descent", "leading"};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(text(get(metrics, names[i])), std::to_string(i + 1)) << names[i];
    // One argument short: the constructor raises the argument count error instead of filling in a
    // default for leading.
    EXPECT_EQ(outcome([&] {
                  return construct(classes::zephyl_text_TextLineMetrics, {num(1), num(2), num(3), num(4), num(5)});
              }).substr(0, 26),
              "ArgumentError: Error #1063");
    // The fourth value is the field's height and the sixth the descent; 6.5 coming back unchanged
    // shows that fractions are not rounded.
    const Atom extent = construct(classes::zephyl_text_TextExtent, {num(1), num(2), num(3), num(4), num(5), num(6.5)});
    EXPECT_EQ(text(get(extent, "textFieldHeight")), "4");
    EXPECT_EQ(text(get(extent, "descent")), "6.5");
    const Atom format = newFormat();
    const Atom run = construct(classes::zephyl_text_TextRun, {razuvez::intAtom(2), razuvez::intAtom(5), format});
    EXPECT_EQ(text(get(run, "beginIndex")), "2");
    EXPECT_EQ(text(get(run, "endIndex")), "5");
    // Compares atoms, not texts: the run must hand back the very format object it was given, not a
    // copy with equal properties.
    EXPECT_EQ(get(run, "textFormat"), format);
}

} // namespace
} // namespace coreplayer::api
