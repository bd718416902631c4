// ElementFormat and FontDescription: each setter's rule and error, the
// locks, the copies, the font-availability questions, and the metrics of
// a font, judged against FreeType's reading of the same font's tables.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <string>

#include "api/text/engine/ElementFormatObject.h"
#include "tests/api/text/engine/TextEngineFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Drives FontDescription and ElementFormat as a script would, through constructors, setters and
// calls, and compares most results as text, so a value read back and a thrown error can share one
// table column. A lock ties the two types together: giving a description to a format locks it, and
// cloning yields an editable one again. The metrics tests compare numbers instead, working them
// out a second time from the font file with FreeType, so the file and size given there must match
// those of the format.
class ElementFormatApiTest : public TextEngineFixture {
protected:
    Atom description(std::initializer_list<Atom> arguments = {})
    {
        return make(classes::zephyl_text_engine_FontDescription, arguments);
    }
    Atom format(std::initializer_list<Atom> arguments = {})
    {
        return make(classes::zephyl_text_engine_ElementFormat, arguments);
    }
    std::string callStatic(const char* name, std::initializer_list<Atom> arguments)
    {
        return outcomeOf([&] { return call(classAtom(classes::zephyl_text_engine_FontDescription), name, arguments); });
    }
};

TEST_F(ElementFormatApiTest, SettersKeepTheirRulesAndAFailingOneChangesNothing)
{
    struct Case {
        const char* property;
        Atom value;
        // Expected text: the value as read back, which may differ from the one assigned, or the
        // error when the setter refuses.
        const char* reads;
    };
    const Atom nan = num(NAN);
    // Bad numbers meet different rules. alpha is clamped, so 1.5 reads 1 and -0.2 reads 0; a
    // negative fontSize is refused, though NaN becomes 0; baselineShift keeps NaN. A color with
    // its top bit set must read 4294967295, not -1. Tokens are case-sensitive, and a null string
    // gives error 2007 where an unknown token gives 2008.
    const Case cases[] = {
        {"alpha", num(1.5), "1"},
        {"alpha", num(-0.2), "0"},
        {"alpha", nan, "0"},
        {"fontSize", num(0), "0"},
        {"fontSize", nan, "0"},
        {"fontSize", num(-1), "ArgumentError: Error #2004: One of the parameters is invalid."},
        {"trackingLeft", nan, "0"},
        {"trackingRight", num(-3.5), "-3.5"},
        {"baselineShift", nan, "NaN"},
        {"color", num(0xFFFFFFFF), "4294967295"},
        {"textRotation", str("auto"), "auto"},
        {"textRotation", str("Rotate0"),
         "ArgumentError: Error #2008: Parameter textRotation must be one of the accepted values."},
        {"textRotation", razuvez::nullStringAtom, "TypeError: Error #2007: Parameter textRotation must be non-null."},
        {"ligatureLevel", str("uncommon"), "uncommon"},
        {"dominantBaseline", str("useDominantBaseline"),
         "ArgumentError: Error #2008: Parameter dominantBaseline must be one of the accepted values."},
        {"alignmentBaseline", str("useDominantBaseline"), "useDominantBaseline"},
        {"kerning", str("auto"), "auto"},
        {"locale", str("x"), "x"},
        {"locale", razuvez::nullStringAtom, "TypeError: Error #2007: Parameter locale must be non-null."},
        {"fontDescription", razuvez::nullObjectAtom,
         "TypeError: Error #2007: Parameter fontDescription must be non-null."},
    };
    for (const Case& c : cases) {
        // A new format per case keeps assignments apart. Its size is 7, so the fontSize rows
        // expecting 0 prove that something was stored, and the refused -1 must leave 7 behind.
        const Atom target = format({razuvez::nullObjectAtom, num(7)});
        const std::string before = text(get(target, c.property));
        const std::string after = assigned(target, c.property, c.value);
        EXPECT_EQ(after, c.reads) << c.property;
        if (after.find("Error") != std::string::npos)
            EXPECT_EQ(text(get(target, c.property)), before) << c.property;
    }
    const Atom target = format();
    set(target, "ligatureLevel", str("uncommon"));
    // The getter returns the token, which would still match if the number behind it changed.
    // Reading the native field pins "uncommon" to 7.
    EXPECT_EQ(static_cast<ElementFormatObject*>(razuvez::atomObject(target))->m_ligatureLevel, 7);
}

TEST_F(ElementFormatApiTest, ANullDescriptionGivesTheDefaultOne)
{
    const Atom target = format();
    const Atom made = get(target, "fontDescription");
    const char* expected[][2] = {{"fontName", "_serif"},  {"fontWeight", "normal"}, {"fontPosture", "normal"},
                                 {"fontLookup", "device"}, {"renderingMode", "cff"}, {"cffHinting", "horizontalStem"},
                                 {"locked", "true"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(text(get(made, name)), value) << name;
    // The constructor keeps the setter's size rule. The null description isn't what is refused:
    // here it asks for the default, while assigning null to fontDescription is an error.
    EXPECT_EQ(outcomeOf([&] { return construct(classes::zephyl_text_engine_ElementFormat,
                                               {razuvez::nullObjectAtom, num(-1)}); }),
              "ArgumentError: Error #2004: One of the parameters is invalid.");
}

TEST_F(ElementFormatApiTest, LocksNeverLiftAndClonesAreUnlocked)
{
    const Atom given = description({str("Sans"), str("bold")});
    // This locks the caller's own object, not a private copy: given itself reads as locked below
    // and its setters refuse.
    const Atom target = format({given, num(20)});
    EXPECT_EQ(text(get(given, "locked")), "true");
    EXPECT_EQ(assigned(given, "fontName", str("Other")),
              "IllegalOperationError: Error #2185: The FontDescription object is locked and cannot be modified.");
    EXPECT_EQ(assigned(given, "locked", razuvez::falseAtom).substr(0, 32), "IllegalOperationError: Error #21");

    set(target, "locked", razuvez::trueAtom);
    // Writing true to a lock that is already true fails as well, so the refusal doesn't depend on
    // the value.
    for (Atom value : {razuvez::falseAtom, razuvez::trueAtom})
        EXPECT_EQ(assigned(target, "locked", value),
                  "IllegalOperationError: Error #2184: The ElementFormat object is locked and cannot be modified.");
    EXPECT_EQ(assigned(target, "fontSize", num(3)).substr(0, 35), "IllegalOperationError: Error #2184:");

    const Atom copy = hold(razuvez::atomObject(call(target, "clone", {})))->toAtom();
    EXPECT_EQ(text(get(copy, "locked")), "false");
    EXPECT_EQ(text(get(copy, "fontSize")), "20");
    // The cloned format is unlocked, but its description is a separate object that is locked,
    // because it belongs to a format. Only a clone of the description itself, as below, comes out
    // unlocked.
    const Atom copied = get(copy, "fontDescription");
    EXPECT_NE(copied, given);
    EXPECT_EQ(text(get(copied, "locked")), "true");
    EXPECT_EQ(text(get(copied, "fontName")), "Sans");
    EXPECT_EQ(text(get(copied, "fontWeight")), "bold");
    const Atom unlocked = hold(razuvez::atomObject(call(given, "clone", {})))->toAtom();
    EXPECT_EQ(text(get(unlocked, "locked")), "false");
    EXPECT_EQ(assigned(unlocked, "renderingMode", str("normal")), "normal");
    // The object is unlocked, so the value causes this error: "embedded" is no lookup token, while
    // "embeddedCFF" is.
    EXPECT_EQ(assigned(unlocked, "fontLookup", str("embedded")),
              "ArgumentError: Error #2008: Parameter fontLookup must be one of the accepted values.");
}

TEST_F(ElementFormatApiTest, FontsAreAskedForByNameAndExactStyle)
{
    const Atom n = razuvez::nullStringAtom;
    struct Case {
        const char* method;
        Atom name, weight, posture;
        const char* answer;
    };
    // A null name gives false from isFontCompatible, even with null weight and posture, but an
    // error from isDeviceFontCompatible. Once a name is given, a bad weight or posture is an error
    // rather than a plain false. The style must match exactly: Free Sans is found as normal but
    // not as bold.
    const Case cases[] = {
        {"isFontCompatible", n, n, n, "false"},
        {"isFontCompatible", str(""), n, n, "false"},
        {"isFontCompatible", str("Free Sans"), n, str("normal"),
         "TypeError: Error #2007: Parameter fontWeight must be non-null."},
        {"isFontCompatible", str("Free Sans"), str("normal"), n,
         "TypeError: Error #2007: Parameter fontPosture must be non-null."},
        {"isFontCompatible", str("Free Sans"), str("heavy"), str("normal"),
         "ArgumentError: Error #2008: Parameter fontWeight must be one of the accepted values."},
        {"isFontCompatible", str("Free Sans"), str("normal"), str("normal"), "true"},
        {"isFontCompatible", str("Free Sans"), str("bold"), str("normal"), "false"},
        {"isFontCompatible", str("Nowhere"), str("normal"), str("normal"), "false"},
        {"isDeviceFontCompatible", n, n, n, "TypeError: Error #2007: Parameter fontName must be non-null."},
        {"isDeviceFontCompatible", str("Arial"), str("heavy"), str("normal"),
         "ArgumentError: Error #2008: Parameter fontWeight must be one of the accepted values."},
        {"isDeviceFontCompatible", str("Arial"), str("normal"), str("oblique"),
         "ArgumentError: Error #2008: Parameter fontPosture must be one of the accepted values."},
        {"isDeviceFontCompatible", str("Arial"), str("bold"), str("normal"), "true"},
        {"isDeviceFontCompatible", str("No Such Family"), str("normal"), str("normal"), "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callStatic(c.method, {c.name, c.weight, c.posture}), c.answer)
            << c.method << " " << text(c.name) << " " << text(c.weight);
}

// The Part's formulas over the face's tables as FreeType reads them; the
// engine takes the typographic line metrics when they are sound, and the
// em box from ascent and descent when the font has no baseline table.
struct JudgedMetrics {
    double emX, emY, emWidth, emHeight;
    // Filled in the order of the names array in the test below, which pairs the two by index;
    // reorder both together.
    double values[9];
};

JudgedMetrics judge(const char* path, double size)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, path, 0, &face), 0);
    // The face owns these tables, so their fields must be read before FT_Done_Face.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const double u = face->units_per_EM;
    // An ascender of 800 over a descender of -200 passes, while 0 and 0 fall back to hhea. Ascent,
    // descent and line gap switch together, so the two sets are never mixed.
    const bool typo = os2->sTypoAscender > os2->sTypoDescender;
    const double ascent = typo ? os2->sTypoAscender : hhea->Ascender;
    const double descent = typo ? os2->sTypoDescender : hhea->Descender;
    const double lineGap = typo ? os2->sTypoLineGap : hhea->Line_Gap;
    const double s = size;
    // Fonts measure upward from the baseline and the player downward, hence the minus signs. The
    // OS/2 subscript offset is already positive downward and keeps its sign. Subscript and
    // superscript values stay fractions of the em, not multiplied by the size. With size 24, 1000
    // units per em, ascent 900 and descent -300, emY is -21.6 and the box is 28.8 wide and high.
    JudgedMetrics judged{0,
                         -s * ascent / u,
                         s * (ascent - descent) / u,
                         s * (ascent - descent) / u,
                         {-s * os2->yStrikeoutPosition / u, s * os2->yStrikeoutSize / u,
                          -s * post->underlinePosition / u, s * post->underlineThickness / u,
                          os2->ySubscriptYOffset / u, os2->ySubscriptYSize / u, -os2->ySuperscriptYOffset / u,
                          os2->ySuperscriptYSize / u, s * lineGap / u}};
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return judged;
}

TEST_F(ElementFormatApiTest, FontMetricsFollowTheFontsTables)
{
    struct Case {
        const char* name;
        const char* lookup;
        const char* path;
    };
    // The second name is a list: the engine must pass over the family it can't find and ignore the
    // blanks around the comma. That row needs the font installed at the given path.
    const Case cases[] = {
        {"Free Sans", "embeddedCFF", kEngineFreeSans},
        {" Missing , DejaVu Sans", "device", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    };
    const char* names[] = {"strikethroughOffset", "strikethroughThickness", "underlineOffset",
                           "underlineThickness",  "subscriptOffset",        "subscriptScale",
                           "superscriptOffset",   "superscriptScale",       "lineGap"};
    for (const Case& c : cases) {
        const Atom given = description({str(c.name), str("normal"), str("normal"), str(c.lookup)});
        const Atom target = format({given, num(24)});
        Atom metrics = razuvez::undefinedAtom;
        // The assignment's value is also the lambda's result, so one call checks the type and
        // keeps the object. ASSERT stops the test here on failure, since the reads below need real
        // metrics.
        ASSERT_EQ(outcomeOf([&] { return metrics = call(target, "getFontMetrics", {}); }), "[object FontMetrics]");
        const JudgedMetrics judged = judge(c.path, 24);
        const Atom box = get(metrics, "emBox");
        // EXPECT_DOUBLE_EQ allows four units in the last place, so rounding to whole pixels or
        // coarse fixed point inside the engine would fail.
        EXPECT_DOUBLE_EQ(number(get(box, "x")), judged.emX) << c.name;
        EXPECT_DOUBLE_EQ(number(get(box, "y")), judged.emY) << c.name;
        EXPECT_DOUBLE_EQ(number(get(box, "width")), judged.emWidth) << c.name;
        EXPECT_DOUBLE_EQ(number(get(box, "height")), judged.emHeight) << c.name;
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_DOUBLE_EQ(number(get(metrics, names[i])), judged.values[i]) << c.name << " " << names[i];
    }
}

TEST_F(ElementFormatApiTest, AnUnknownFontMeasuresAsTheBuiltinFallback)
{
    const Atom given = description({str("Nowhere"), str("normal"), str("normal"), str("embeddedCFF")});
    const Atom target = format({given, num(10)});
    Atom metrics = razuvez::undefinedAtom;
    ASSERT_EQ(outcomeOf([&] { return metrics = call(target, "getFontMetrics", {}); }), "[object FontMetrics]");
    // NotDef: 1000 units per em, no tables, so the engine's defaults.
    EXPECT_EQ(text(get(get(metrics, "emBox"), "x")), "0");
    EXPECT_GT(number(get(get(metrics, "emBox"), "height")), 0);
}

} // namespace
} // namespace coreplayer::api
