// A text block's content as the layout engine's paragraph: the units and
// their attributes, the errors of content it cannot take, fonts chosen from
// name lists, case transforms, break attributes between elements, rotated
// runs, baselines, and the breaker's callbacks for tabs, decimal tokens and
// soft hyphens. HarfBuzz judges the glyphs of shaped paragraphs and ICU the
// word boundaries of Latin text.

#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubrk.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "api/text/engine/ContentElementObject.h"
#include "api/text/engine/FontDescriptionObject.h"
#include "api/text/engine/SoftHyphenSupport.h"
#include "api/text/engine/TextBlockParagraph.h"
#include "api/text/engine/TextJustifierObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/display/SCharacter.h"
#include "player/text/FontEngineHost.h"
#include "player/text/engine/EngineUnitAttributes.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineBreaking.h"
#include "tests/api/text/engine/TextEngineFixture.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {
namespace {

using fontengine::LayoutBuffer;
using razuvez::Atom;
namespace bits = fontengine::boundary_bits;
namespace attrs = fontengine::element_attributes;
namespace flags = fontengine::element_flags;

// Layout units to one pixel. The expectations below fix it at 2048: a baseline shift of 2.5 pixels
// is stored as 5120 units. Values given to script objects are in pixels, values read from the
// engine in these units.
constexpr int32_t kPx = fontengine::kLayoutUnit;

// Builds content the way script would, hands it to one paragraph through one settings object, and
// reads back the engine's units. A test usually calls prepared() and then looks at units(),
// codes() or breakCode(). Both members last for the whole test, so a setting changed for one case
// still holds for the next prepared() until the test sets it again.
class TextBlockParagraphApiTest : public TextEngineFixture {
protected:
    void SetUp() override
    {
        // The base goes first: make() needs the loaded movie and its toplevel.
        TextEngineFixture::SetUp();
        // The decimal tab test asks these settings for their engine justifier, so one is always
        // set. make() holds the object, which keeps the raw pointer good for the length of the
        // test.
        settings.textJustifier =
            static_cast<TextJustifierObject*>(razuvez::atomObject(make(classes::zephyl_text_engine_SpaceJustifier)));
    }
    void TearDown() override
    {
        // The paragraph is a member and would be destroyed only after TearDown, when the player is
        // already gone. Releasing it here lets it drop its fonts and buffers while the player
        // still exists.
        paragraph.release();
        TextEngineFixture::TearDown();
    }

    Atom description(const char* name, const char* lookup = "device")
    {
        const Atom made = make(classes::zephyl_text_engine_FontDescription);
        set(made, "fontName", str(name));
        set(made, "fontLookup", str(lookup));
        return made;
    }
    // A format in the device's DejaVu Sans unless another description is given.
    Atom format(std::initializer_list<std::pair<const char*, Atom>> properties = {}, Atom font = 0)
    {
        // A zero font stands for "not given"; it is never passed on as a value.
        const Atom made = make(classes::zephyl_text_engine_ElementFormat);
        set(made, "fontDescription", font ? font : description("DejaVu Sans"));
        for (const auto& [name, value] : properties)
            set(made, name, value);
        return made;
    }
    // A zero elementFormat becomes script's null, which is how the cases without a format are
    // made. The string is built from UTF-16 with its explicit length, so a lone surrogate reaches
    // the engine as it was written.
    Atom text(const std::u16string& value, Atom elementFormat, const char* rotation = "rotate0")
    {
        const Atom made = make(classes::zephyl_text_engine_TextElement,
                               {core->newStringFromUtf16(value.data(), int32_t(value.size()))->toAtom(),
                                elementFormat ? elementFormat : razuvez::nullObjectAtom, razuvez::nullObjectAtom,
                                str(rotation)});
        return made;
    }
    Atom graphic(double width, double height, Atom elementFormat)
    {
        return make(classes::zephyl_text_engine_GraphicElement,
                    {make(classes::zephyl_display_Shape), num(width), num(height), elementFormat});
    }
    // A typed vector of the given class: content elements unless the caller names another, as the
    // tab tests do with TabStop. It starts at length 0 and each write lands at the index equal to
    // the current length, which appends.
    Atom vector(std::initializer_list<Atom> elements, uint32_t classId = classes::zephyl_text_engine_ContentElement)
    {
        auto* elementClass = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel)->apiClass(classId));
        razuvez::VectorBaseObject* made = razuvez::VectorClass::of(toplevel)->newVector(elementClass, 0);
        uint32_t index = 0;
        for (Atom element : elements)
            made->setByIndex(index++, element);
        return hold(made)->toAtom();
    }
    // Without a format the group holds null, which the break tests tell apart from a group that
    // has one.
    Atom group(std::initializer_list<Atom> elements, Atom elementFormat = 0, const char* rotation = "rotate0")
    {
        return make(classes::zephyl_text_engine_GroupElement,
                    {vector(elements), elementFormat ? elementFormat : razuvez::nullObjectAtom,
                     razuvez::nullObjectAtom, str(rotation)});
    }

    // The paragraph of the content, "" or the error that stopped it.
    std::string prepared(Atom content, bool shaped = false)
    {
        // The cast is unchecked, so the atom must be a content element. The settings keep it after
        // the call, and tests compare the units' element with it.
        settings.content = static_cast<ContentElementObject*>(razuvez::atomObject(content));
        // Errors are raised by a long jump that runs no destructors, so the body keeps no locals
        // that need one. A body that finishes answers undefined, whose text is "undefined"; that
        // is turned into "" below so that any other text is the error.
        const std::string outcome = outcomeOf([&] {
            paragraph.prepare(settings, engineEnv());
            // Shaping works on the units prepare() made and replaces their character codes with
            // glyph ids. Tests that read characters or count them leave shaped false.
            if (shaped)
                paragraph.shape(settings, false, engineEnv());
            return razuvez::undefinedAtom;
        });
        return outcome == "undefined" ? "" : outcome;
    }
    // The environment the text engine's natives run in.
    razuvez::MethodEnv* engineEnv()
    {
        auto* formatClass = static_cast<razuvez::ClassClosure*>(
            PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_engine_ElementFormat));
        return formatClass->instanceTable()->initEnv();
    }
    // Asked of the paragraph at each use, so it follows the latest prepared(). Don't keep a buffer
    // or a nested run across another prepared().
    LayoutBuffer* units() { return paragraph.buffer(); }
    // Characters before shaping, glyph ids after it, each cut to 16 bits.
    std::u16string codes()
    {
        std::u16string out;
        for (int32_t i = 0; i < units()->count(); ++i)
            out += char16_t(units()->element(i).code);
        return out;
    }
    // Boundary i lies before unit i, and boundary count() after the last one, so there is one more
    // boundary than there are units.
    int32_t breakCode(int32_t boundary) { return int32_t((units()->boundary(boundary) & bits::kBreakMask) >> bits::kBreakShift); }
    FontEngineHost* host() { return FontEngineHost::instance(*player->globals(), toplevel); }

    TextBlockParagraph paragraph;
    TextBlockSettings settings;
};

TEST_F(TextBlockParagraphApiTest, ContentItCannotTakeStopsTheBuildWithItsError)
{
    const std::string nullFormat =
        "IllegalOperationError: Error #2175: One or more elements of the content of the TextBlock has a null "
        "ElementFormat.";
    struct Case {
        const char* name;
        Atom content;
        std::string outcome;
    };
    // An empty text makes no units, so its missing format is no error, while a text or graphic
    // that makes a unit must have one.
    const Case cases[] = {
        {"text without format", text(u"abc", 0), nullFormat},
        {"graphic without format", graphic(10, 10, 0), nullFormat},
        {"empty text without format", group({text(u"", 0), text(u"ok", format())}), ""},
        {"unpaired surrogate", text(u"a\xD800z", format()),
         "Error: Error #2192: An unpaired Unicode surrogate was encountered in the input."},
        {"pair", text(u"a\xD83D\xDE00z", format()), ""},
    };
    // The pair comes last on purpose: the two checks after the loop read the paragraph it leaves
    // behind.
    for (const Case& c : cases)
        EXPECT_EQ(prepared(c.content), c.outcome) << c.name;
    EXPECT_TRUE(paragraph.hasSurrogates());
    // The text has four UTF-16 codes, a, the two surrogates and z, but the pair becomes a single
    // unit.
    EXPECT_EQ(units()->count(), 3);
}

TEST_F(TextBlockParagraphApiTest, UnitsCarryTheirFormatInTheEnginesTerms)
{
    struct Case {
        const char* name;
        Atom elementFormat;
        int32_t size, trackingLeft, trackingRight, shift, alignment, dominant;
        uint32_t color;
    };
    // Tracking is stored as a fraction of the size, with 2048 to the em: 6 pixels at size 12 give
    // 6 / 12 * 2048 = 1024, and 3 at size 24 give 256. Size 0 is replaced by 12 before that
    // division. The colour loses its top byte to the alpha, where 0.5 * 255 = 127.5 is cut to
    // 0x7F. With no alignment baseline set, the dominant one is used for both.
    const Case cases[] = {
        {"defaults", format(), 12 * kPx, 0, 0, 0, 3, 3, 0xFF000000},
        {"size 0 lays out at 12", format({{"fontSize", num(0)}, {"trackingLeft", num(6)}}), 12 * kPx, 1024, 0, 0, 3, 3,
         0xFF000000},
        {"tracking in ems of the size", format({{"fontSize", num(24)}, {"trackingRight", num(3)}}), 24 * kPx, 0, 256, 0,
         3, 3, 0xFF000000},
        {"shift up is negative", format({{"baselineShift", num(2.5)}, {"alignmentBaseline", str("ascent")}}),
         12 * kPx, 0, 0, -5120, 4, 3, 0xFF000000},
        {"dominant taken for alignment",
         format({{"dominantBaseline", str("ideographicCenter")}, {"color", num(0x12345678)}, {"alpha", num(0.5)}}),
         12 * kPx, 0, 0, 0, 1, 1, 0x7F345678},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(prepared(text(u"ab", c.elementFormat)), "") << c.name;
        // Both units of "ab" are checked, so attributes written to the first unit alone would
        // fail.
        for (int32_t i = 0; i < 2; ++i) {
            const fontengine::ElementPlacement& placement = units()->placement(i);
            EXPECT_EQ(units()->element(i).fontSize, c.size) << c.name;
            EXPECT_EQ(placement.trackingLeft, c.trackingLeft) << c.name;
            EXPECT_EQ(placement.trackingRight, c.trackingRight) << c.name;
            EXPECT_EQ(placement.baselineShift, c.shift) << c.name;
            EXPECT_EQ(placement.alignmentBaseline, c.alignment) << c.name;
            EXPECT_EQ(placement.dominantBaseline, c.dominant) << c.name;
            // The client area is the engine's opaque space for its caller's data. The colour and
            // the element travel there, and the element must lead back to the content object
            // itself.
            const EngineUnitAttributes area = EngineUnitAttributes::read(units()->element(i).clientArea);
            EXPECT_EQ(area.color, c.color) << c.name;
            EXPECT_EQ(area.element, settings.content) << c.name;
        }
    }
}

TEST_F(TextBlockParagraphApiTest, FontNamesAreTriedInOrderTrimmedThenTheFallback)
{
    const fontengine::FontObject* fallback = host()->fallbackFont(toplevel);
    // FreeSans's em has 1,000 units, DejaVu Sans's 2,048.
    struct Case {
        const char* names;
        const char* lookup;
        uint32_t unitsPerEm; // 0: the fallback font
        bool embedded;
    };
    // A name is looked up only in the kind of font asked for: "Free Sans" exists embedded, so
    // asking for it as a device font finds nothing and ends at the fallback. Blank entries are
    // skipped, and a list with no match is no error, even for embedded fonts.
    const Case cases[] = {
        {" Nothing Such , Free Sans ", "embeddedCFF", 1000, true},
        {"Free Sans", "device", 0, false},
        {" Nothing Such ,  DejaVu Sans", "device", 2048, false},
        {" , ,", "device", 0, false},
        {"", "device", 0, false},
        {"Nothing Such", "embeddedCFF", 0, false},
    };
    for (const Case& c : cases) {
        // The font is already chosen by prepare(), so these cases need no shaping.
        ASSERT_EQ(prepared(text(u"x", format({}, description(c.names, c.lookup)))), "") << c.names;
        const auto* font = static_cast<const fontengine::FontObject*>(units()->element(0).fontOrGroupBox);
        // The fallback is recognised by identity; its em size and source are not part of the case.
        if (!c.unitsPerEm) {
            EXPECT_EQ(font, fallback) << c.names;
            continue;
        }
        EXPECT_EQ(fontengine::getUnitsPerEm(font), c.unitsPerEm) << c.names;
        EXPECT_EQ(fontengine::getFontSourceKind(font) == fontengine::FontSource::kDevice, !c.embedded) << c.names;
    }
    // The fallback font draws every character as its notdef box.
    ASSERT_EQ(prepared(text(u"Wq\u65E5", format({}, description("Nothing Such"))), true), "");
    // One notdef glyph, id 0, for each of the three characters, the Latin ones included.
    EXPECT_EQ(codes(), std::u16string(3, u'\0'));
    // A device font takes what it lacks from the device's fonts of the script.
    ASSERT_EQ(prepared(text(u"a\u65E5", format()), true), "");
    ASSERT_EQ(units()->count(), 2);
    EXPECT_EQ(units()->element(0).flags & flags::kFromFallbackFont, 0u);
    EXPECT_NE(units()->element(1).flags & flags::kFromFallbackFont, 0u);
    // A glyph id other than 0 shows that the substitute font really has the character and didn't
    // just draw its notdef box.
    EXPECT_NE(units()->element(1).code, 0u);
    // Only embedded fonts are kept as used, each once.
    ASSERT_EQ(prepared(group({text(u"a", format({}, description("Free Sans", "embeddedCFF"))),
                              text(u"b", format({}, description("Free Sans", "embeddedCFF"))), text(u"c", format())})),
              "");
    // The two embedded texts have separate description objects that resolve to the same font, so
    // they count once; the device font of "c" adds nothing.
    ASSERT_EQ(paragraph.usedFonts().size(), 1u);
    EXPECT_EQ(paragraph.usedFonts()[0],
              static_cast<const fontengine::FontObject*>(units()->element(0).fontOrGroupBox)->clientData);
}

TEST_F(TextBlockParagraphApiTest, TypographicCaseIsStoredOrTransformedByTheEngine)
{
    // The block stores codes 0 to 3 and leaves the others at 0 for the
    // engine's transform, which marks capitals it made with its own 2.
    struct Case {
        const char* typographicCase;
        std::u16string codes;
        int32_t caseMode;
    };
    // The sharp s has no single capital here and becomes SS, so six characters turn into seven
    // units. Both "caps" and "uppercase" read as mode 2, and the codes tell them apart: "caps"
    // leaves the characters alone.
    const Case cases[] = {
        {"default", u"Stra\u00DFe", 0},   {"caps", u"Stra\u00DFe", 2},       {"smallCaps", u"Stra\u00DFe", 3},
        {"uppercase", u"STRASSE", 2},    {"lowercase", u"stra\u00DFe", 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(prepared(text(u"Stra\u00DFe", format({{"typographicCase", str(c.typographicCase)}}))), "");
        EXPECT_EQ(codes(), c.codes) << c.typographicCase;
        // Read from the first unit, a capital S in the source text.
        EXPECT_EQ(int32_t((units()->element(0).attributes & attrs::kCaseMask) >> attrs::kCaseShift), c.caseMode)
            << c.typographicCase;
    }
}

// Break opportunity codes: "auto" 0, "none" 1, "any" 2, "all" 3.
TEST_F(TextBlockParagraphApiTest, TheFirstUnitOfAnElementTakesTheBreaksOfTheGroupOrOfTheElementBefore)
{
    const Atom none = format({{"breakOpportunity", str("none")}});
    const Atom any = format({{"breakOpportunity", str("any")}});
    const Atom all = format({{"breakOpportunity", str("all")}});
    struct Case {
        const char* name;
        Atom content;
        std::vector<int32_t> boundaries; // before each unit and after the last
    };
    // In the first case the group's "all" gives 3 at the start, between b and c, and at the end,
    // while the inner boundaries keep each text's own 1 and 2. With no group format, the boundary
    // before c takes 1 from "ab", the element before it, and the end takes 2 from "cd". In the
    // nested case b and c meet only in the outer group, so its 1 wins there and at the end over
    // the inner group's 3.
    const Case cases[] = {
        {"group with a format", group({text(u"ab", none), text(u"cd", any)}, all), {3, 1, 3, 2, 3}},
        {"group without one", group({text(u"ab", none), text(u"cd", any)}), {1, 1, 1, 2, 2}},
        {"nearest common group", group({text(u"ab", none), group({text(u"cd", any)}, all)}, none), {1, 1, 1, 2, 1}},
        {"a leaf alone", text(u"ab", any), {2, 2, 2}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(prepared(c.content), "") << c.name;
        std::vector<int32_t> got;
        // Runs to count() inclusive to take in the boundary after the last unit.
        for (int32_t i = 0; i <= units()->count(); ++i)
            got.push_back(breakCode(i));
        EXPECT_EQ(got, c.boundaries) << c.name;
    }
}

TEST_F(TextBlockParagraphApiTest, ARotatedGroupIsOneNestedRunWhoseGraphicsWidenItsBox)
{
    const Atom plain = format({{"fontSize", num(20)}});
    // The outer run has four units: a, b, the whole rotated group as one, and e. The group's own
    // content, c, d and two graphics, lies in the nested run.
    ASSERT_EQ(prepared(group({text(u"ab", plain),
                              group({text(u"cd", plain), graphic(30, 200, plain), graphic(30, 10, plain)}, 0, "rotate90"),
                              text(u"e", plain)})),
              "");
    ASSERT_EQ(units()->count(), 4);
    EXPECT_EQ(units()->element(2).kind(), fontengine::kElementGroup);
    // The engine's code for "rotate90".
    EXPECT_EQ((units()->element(2).flags & flags::kRotationMask) >> flags::kRotationShift, 3u);
    const LayoutBuffer* run = units()->subBuffer(2);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->count(), 4);
    EXPECT_EQ(run->element(2).kind(), fontengine::kElementInlineObject);
    // A group box is 32 bytes holding eight 32-bit values: the six baselines, then the top at
    // index 6 and the bottom at index 7. The engine writes it as bytes, so it is copied into
    // integers instead of being read through a cast pointer.
    int32_t record[8];
    uint8_t box[32];
    units()->getGroupBox(2, box);
    std::memcpy(record, box, sizeof record);
    // The text alone: DejaVu Sans's ascent and descent at 20 pixels.
    int32_t alone[8];
    // This replaces the paragraph, so the nested run above is no longer read; the first box
    // survives in record. Here the rotated group is the root, and its box is unit 0.
    ASSERT_EQ(prepared(group({text(u"cd", plain)}, 0, "rotate90")), "");
    units()->getGroupBox(0, box);
    std::memcpy(alone, box, sizeof alone);
    // Up is positive in a group box, so a descent is negative. The comparisons below rest on that
    // sign.
    EXPECT_LT(alone[7], 0);
    // Standing on the roman baseline, the 200-pixel graphic reaches its top;
    // nothing reaches below the text's descent.
    EXPECT_EQ(record[6], 200 * kPx);
    EXPECT_EQ(record[7], alone[7]);
    // Graphics widen the top and bottom only; the baselines stay those of the text.
    EXPECT_EQ(std::vector<int32_t>(record, record + 6), std::vector<int32_t>(alone, alone + 6));

    // Hung from the ideographic top, a 200-pixel graphic reaches below the text.
    const Atom hung = format({{"fontSize", num(20)}, {"dominantBaseline", str("ideographicTop")}});
    // The outer group is not rotated, so unit 0 is again the nested group's box.
    ASSERT_EQ(prepared(group({group({text(u"cd", plain), graphic(30, 200, hung)}, 0, "rotate90")})), "");
    units()->getGroupBox(0, box);
    std::memcpy(record, box, sizeof record);
    EXPECT_EQ(record[6], alone[6]);
    // The graphic's top sits on the ideographic top, value 0 of the box, and its bottom 200 pixels
    // lower. The top of the box stays with the text's ascent.
    EXPECT_EQ(record[7], alone[0] - 200 * kPx);
}

TEST_F(TextBlockParagraphApiTest, LineBaselinesFollowTheBaselineZeroAndTheLargestFont)
{
    ASSERT_EQ(prepared(group({text(u"a", format({{"fontSize", num(10)}})), text(u"b", format({{"fontSize", num(40)}})),
                              text(u"c", format({{"fontSize", num(40)}}))})),
              "");
    // Taken from the middle text and used as the reference font for each case below, since the
    // three texts name the same device font.
    const auto* font = static_cast<const fontengine::FontObject*>(units()->element(1).fontOrGroupBox);
    struct Case {
        int32_t baselineZero;
        int32_t first, end;
        int32_t size;
        bool vertical;
    };
    // The range is half open: [0, 3) holds sizes 10, 40 and 40 and uses 40, while [0, 1) holds the
    // first text alone and uses 10.
    const Case cases[] = {{3, 0, 3, 40, false}, {0, 0, 3, 40, false}, {4, 0, 1, 10, false}, {1, 0, 3, 40, true}};
    for (const Case& c : cases) {
        settings.baselineZero = c.baselineZero;
        int32_t got[8];
        ASSERT_EQ(outcomeOf([&] {
                      paragraph.computeLineBaselines(settings, c.first, c.end, c.vertical, got, engineEnv());
                      return razuvez::undefinedAtom;
                  }),
                  "undefined");
        int32_t error = 0;
        int32_t expected[6];
        // The engine's own table for that font and size is the reference, so the test checks which
        // font, size, zero baseline and direction were chosen, not the font's metrics.
        fontengine::baselinePositions(&error, font, c.size * kPx, c.baselineZero, c.vertical ? 1 : 0, expected);
        EXPECT_EQ(std::vector<int32_t>(got, got + 6), std::vector<int32_t>(expected, expected + 6)) << c.baselineZero;
        // The chosen baseline is the origin that the others are measured from.
        EXPECT_EQ(got[c.baselineZero], 0);
        // Codes 0 to 2 are the ideographic baselines. With one of them as zero, the line's top and
        // bottom are the ideographic top and bottom, values 0 and 2; otherwise they are the ascent
        // and descent, values 4 and 5.
        const bool ideographic = c.baselineZero <= 2;
        EXPECT_EQ(got[6], ideographic ? expected[0] : expected[4]);
        EXPECT_EQ(got[7], ideographic ? expected[2] : expected[5]);
    }
    // A block's baseline font wins; a range without text has none.
    settings.baselineZero = 3;
    settings.baselineFontDescription =
        static_cast<FontDescriptionObject*>(razuvez::atomObject(description("DejaVu Sans")));
    // The range holds only the text of size 10, so a result at 80 can come from nowhere but the
    // block's setting.
    settings.baselineFontSize = 80;
    int32_t got[8];
    outcomeOf([&] {
        paragraph.computeLineBaselines(settings, 0, 1, false, got, engineEnv());
        return razuvez::undefinedAtom;
    });
    int32_t error = 0;
    int32_t expected[6];
    fontengine::baselinePositions(&error, font, 80 * kPx, 3, 0, expected);
    EXPECT_EQ(got[4], expected[4]);
    // Cleared first, or the block's font would supply baselines for the graphic as well.
    settings.baselineFontDescription = nullptr;
    ASSERT_EQ(prepared(graphic(10, 10, format())), "");
    outcomeOf([&] {
        paragraph.computeLineBaselines(settings, 0, 1, false, got, engineEnv());
        return razuvez::undefinedAtom;
    });
    // got still holds the 80-pixel values from the call before, so the zeros show that the method
    // writes all eight entries when it finds no font.
    EXPECT_EQ(std::vector<int32_t>(got, got + 8), std::vector<int32_t>(8, 0));
}

// Units sit on the line's baseline of their alignment, moved by their shift.
TEST_F(TextBlockParagraphApiTest, UnitsAlignToTheLinesBaselines)
{
    // The shift is stored negated, so 1 becomes -2048 units, and the expected offset of this unit
    // is its baseline less one pixel.
    const Atom hanging = format({{"alignmentBaseline", str("ascent")}, {"baselineShift", num(1)}});
    const Atom centred = format({{"alignmentBaseline", str("ideographicCenter")}});
    // Shaped, as a line made from the paragraph would be, before the units are placed.
    ASSERT_EQ(prepared(group({text(u"a", format()), text(u"b", hanging), text(u"c", centred)}), true), "");
    int32_t line[8];
    const std::string outcome = outcomeOf([&] {
        // The order matters: the values computed here are what the next call places the units on.
        paragraph.computeLineBaselines(settings, 0, 3, false, line, engineEnv());
        paragraph.alignToLineBaselines(0, 3, line, engineEnv());
        return razuvez::undefinedAtom;
    });
    ASSERT_EQ(outcome, "undefined");
    struct Case {
        int32_t unit;
        int32_t offset;
    };
    // The index into line is the unit's alignment code: 3 by default, 4 for the ascent, 1 for the
    // ideographic centre.
    const Case cases[] = {{0, line[3]}, {1, line[4] - kPx}, {2, line[1]}};
    for (const Case& c : cases)
        EXPECT_EQ(units()->placement(c.unit).verticalBaselineOffset, c.offset) << c.unit;
}

// The tab stops as the breaker sees them from a line lineOffset pixels
// into the block, and the text it matches decimal tokens against.
TEST_F(TextBlockParagraphApiTest, TabStopsCountFromTheBlocksOrigin)
{
    ASSERT_EQ(prepared(text(u"a\t12.50", format())), "");
    // A null token leaves the stop's decimal token as the constructor made it.
    const auto tabStop = [&](const char* alignment, double position, const char* token) {
        const Atom made = make(classes::zephyl_text_engine_TabStop, {str(alignment), num(position)});
        if (token)
            set(made, "decimalAlignmentToken", str(token));
        return made;
    };
    struct Case {
        const char* name;
        Atom stops;
        double lineOffset;
        int32_t pen;
        int32_t position;
        int32_t alignment;
        std::u16string token;
    };
    // Positions are relative to the line: the block's stop at 48 less the offset 10 is 38, and
    // from a pen at 38 the next is 96 - 10 = 86. With offset -10.3 the block's own origin is a
    // stop 10.3 pixels ahead, 10.3 * 2048 = 21094.4, cut to 21094. Among the stored stops 40 - 10
    // = 30 lies behind the pen at 31, so the decimal one at 100 - 10 = 90 is taken.
    const Case cases[] = {
        {"every 48 pixels", 0, 10, 0, 38 * kPx, fontengine::kTabStart, u""},
        {"next default stop", 0, 10, 38 * kPx, 86 * kPx, fontengine::kTabStart, u""},
        {"a negative offset", 0, -10.3, 0, 21094, fontengine::kTabStart, u""},
        {"stored stops less the offset", vector({tabStop("center", 40, nullptr), tabStop("decimal", 100, ".")}, classes::zephyl_text_engine_TabStop), 10,
         31 * kPx, 90 * kPx, fontengine::kTabDecimal, u"."},
        {"end", vector({tabStop("end", 40, nullptr)}, classes::zephyl_text_engine_TabStop), 0, 0, 40 * kPx, fontengine::kTabEnd, u""},
    };
    for (const Case& c : cases) {
        // No vector at all means the default stops. The settings are filled in before the clients
        // are made from them.
        settings.tabStops =
            c.stops ? static_cast<razuvez::ObjectVectorObject*>(razuvez::atomObject(c.stops)) : nullptr;
        TextBlockLineClients clients(settings, paragraph, c.lineOffset, engineEnv());
        fontengine::TabStop stop{};
        ASSERT_TRUE(clients.tabStops()->nextTabStop(clients.tabStops(), c.pen, &stop)) << c.name;
        EXPECT_EQ(stop.position, c.position) << c.name;
        EXPECT_EQ(stop.alignment, c.alignment) << c.name;
        // The token comes as a pointer and a length, so the string is built from both.
        EXPECT_EQ(std::u16string(stop.token, stop.token + stop.tokenLength), c.token) << c.name;
    }
    settings.tabStops = nullptr;
    TextBlockLineClients clients(settings, paragraph, 0, engineEnv());
    const std::u16string point = u".";
    const auto* p = reinterpret_cast<const uint16_t*>(point.data());
    fontengine::DecimalTokenTest* tokens = clients.decimalTokens();
    // In "a\t12.50" the point is at offset 4 and the digit 2 at offset 3.
    EXPECT_TRUE(tokens->isDecimalToken(tokens, 4, p, 1));
    EXPECT_FALSE(tokens->isDecimalToken(tokens, 3, p, 1));
    // The text has no soft hyphen, so the breaker gets no hyphenator.
    EXPECT_EQ(clients.hyphenator(), nullptr);
}

// The breaker asks the decimal test for a stop's token at the characters
// after the tab.
TEST_F(TextBlockParagraphApiTest, ADecimalStopAsksForItsTokenAfterTheTab)
{
    // Shaped, because the breaker measures the units' advances against the line's width.
    ASSERT_EQ(prepared(text(u"a\t12.50 b", format()), true), "");
    const Atom stop = make(classes::zephyl_text_engine_TabStop, {str("decimal"), num(100)});
    set(stop, "decimalAlignmentToken", str("."));
    settings.tabStops = static_cast<razuvez::ObjectVectorObject*>(razuvez::atomObject(vector({stop}, classes::zephyl_text_engine_TabStop)));
    TextBlockLineClients clients(settings, paragraph, 0, engineEnv());
    // Stands in front of the real test: it notes each question and passes it on, so the breaker
    // behaves as it would without it. The callback is a plain function pointer that gets only the
    // base object, which is why the recorder derives from it and finds its own fields by casting
    // back.
    struct Recorder : fontengine::DecimalTokenTest {
        fontengine::DecimalTokenTest* inner;
        std::vector<int32_t> asked;
        std::u16string token;
    } recorder;
    recorder.isDecimalToken = [](fontengine::DecimalTokenTest* self, int32_t offset, const uint16_t* token,
                                 int32_t length) {
        auto* r = static_cast<Recorder*>(self);
        r->asked.push_back(offset);
        r->token.assign(token, token + length);
        return r->inner->isDecimalToken(r->inner, offset, token, length);
    };
    // Must be set before the line is broken, since the callback forwards to it without a check.
    recorder.inner = clients.decimalTokens();
    fontengine::LineBreakResult line{};
    fontengine::breakLine(units(), 0, units()->count(), 400 * kPx, false, 0,
                          settings.textJustifier->engineJustifier(toplevel), clients.tabStops(), &recorder, nullptr,
                          &line);
    // Stops here when nothing was asked: the minimum of an empty list cannot be read.
    ASSERT_FALSE(recorder.asked.empty());
    EXPECT_EQ(recorder.token, u".");
    // The letter a is offset 0 and the tab 1, so questions start at 2 at the earliest, and the
    // point at 4 must be among them.
    EXPECT_GE(*std::min_element(recorder.asked.begin(), recorder.asked.end()), 2);
    EXPECT_NE(std::find(recorder.asked.begin(), recorder.asked.end(), 4), recorder.asked.end());
    EXPECT_EQ(line.hasTab, 1);
}

// A word that overflows is offered with a hyphen-minus in place of its
// U+00AD, formatted as the word was.
TEST_F(TextBlockParagraphApiTest, ASoftHyphenOffersTheHyphenMinusVariant)
{
    // Size 30 against the default 12 lets the test see which format each unit of a variant
    // carries. The second word runs across both elements.
    const Atom big = format({{"fontSize", num(30)}});
    ASSERT_EQ(prepared(group({text(u"xx ab\u00ADc", format()), text(u"d\u00ADef", big)}), true), "");
    ASSERT_NE(paragraph.softHyphenSupport(), nullptr);
    TextBlockLineClients clients(settings, paragraph, 0, engineEnv());
    fontengine::Hyphenator* hyphenator = clients.hyphenator();
    ASSERT_NE(hyphenator, nullptr);
    int32_t error = 0;
    // The word "ab\u00ADcd\u00ADef" is [3, 11).
    fontengine::HyphenationIterator* it = hyphenator->beginHyphenation(hyphenator, &error, 3, 11);
    ASSERT_NE(it, nullptr);
    std::vector<std::u16string> offered;
    while (it->hasNextHyphenation(it, &error)) {
        it->nextHyphenation(it, &error);
        int32_t start = 0, end = 0;
        // start and end give the word's range inside the variant, which is a buffer of its own
        // with its own indices.
        LayoutBuffer* variant = it->hyphenatedForm(it, &error, &start, &end);
        ASSERT_NE(variant, nullptr);
        ASSERT_EQ(error, 0);
        std::u16string marks;
        for (int32_t i = start; i < end; ++i) {
            const fontengine::LayoutElement& unit = variant->element(i);
            // The boundary keeps the offset into the source text, so a hyphen is recognised by the
            // U+00AD it came from, whatever glyph now stands in its unit.
            const int32_t at = int32_t(variant->boundary(i) & bits::kTextOffsetMask);
            const bool isHyphen = paragraph.rawText()[size_t(at)] == 0x00AD;
            // One letter for each unit: a dash for the hyphen, B for size 30 and n for any other
            // size.
            marks += isHyphen ? u'-' : unit.fontSize == 30 * kPx ? u'B' : u'n';
            if (isHyphen) {
                // The inserted hyphen must neither join nor kern with the unit before it, and no
                // word may start at it or right after it, so the hyphenated word is still one
                // word.
                EXPECT_EQ(variant->boundary(i) & (bits::kLigatureMask | bits::kKerningMask), 0u);
                EXPECT_EQ(variant->boundary(i) & bits::kWordStart, 0u);
                EXPECT_EQ(variant->boundary(i + 1) & bits::kWordStart, 0u);
            }
        }
        offered.push_back(marks);
        // Each variant goes back to its iterator before the next one is asked for; the iterator
        // itself is given back after the loop.
        it->releaseHyphenatedForm(it, &error, variant);
    }
    hyphenator->endHyphenation(hyphenator, &error, it);
    // The soft hyphen left in the word is an invisible control, absorbed by the
    // unit before it.
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"nn-nBBB", u"nnnB-BB"}));
}

// Lines a text block makes from its paragraph: the tab counted from the
// block's origin, size 0 laid out at 12, the fallback font's boxes.
TEST_F(TextBlockParagraphApiTest, ABlocksLinesTakeTheirTabsSizesAndFontsFromTheParagraph)
{
    // Makes a block of the content and its first line, 500 pixels wide. The body both stores the
    // line and returns it, so the same call gives the object and the text that is checked; after
    // an error the answer is null.
    const auto lineOf = [&](Atom content, double lineOffset) {
        const Atom block = make(classes::zephyl_text_engine_TextBlock, {content});
        Atom made = razuvez::nullObjectAtom;
        const std::string failure = outcomeOf([&] {
            return made = call(block, "createTextLine", {razuvez::nullObjectAtom, num(500), num(lineOffset)});
        });
        EXPECT_NE(failure.find("TextLine"), std::string::npos) << failure;
        return razuvez::isObjectAtom(made) ? hold(razuvez::atomObject(made))->toAtom() : made;
    };
    const Atom freeSans = description("Free Sans", "embeddedCFF");
    const Atom tabbed = lineOf(text(u"a\tb", format({}, freeSans)), 10);
    // Character 2 is b, the one after the tab.
    const Atom afterTab = call(tabbed, "getAtomIndexAtCharIndex", {razuvez::VmCore::atomFromInt32(2)});
    // The default stop at 48 pixels less the line's offset of 10.
    EXPECT_EQ(number(get(call(tabbed, "getAtomBounds", {afterTab}), "x")), 38);

    // The built-in font's box is half an em wide.
    struct Case {
        const char* name;
        Atom elementFormat;
        double textWidth;
    };
    // Measured at the default size 12, as the reference for size 0.
    const double twelvePixels = number(get(lineOf(text(u"abc", format({}, freeSans)), 0), "textWidth"));
    // Three boxes of half an em: 3 * 6 = 18 at size 12 and 3 * 10 = 30 at size 20.
    const Case cases[] = {
        {"size 0", format({{"fontSize", num(0)}}, freeSans), twelvePixels},
        {"no usable name", format({}, description(" Nothing , Such ")), 18},
        {"no usable name at 20", format({{"fontSize", num(20)}}, description("")), 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number(get(lineOf(text(u"abc", c.elementFormat), 0), "textWidth")), c.textWidth) << c.name;
}

// Paragraphs in the device's fonts, shaped whole: the glyphs HarfBuzz gives
// the same text and font with its default features.
TEST_F(TextBlockParagraphApiTest, ShapedGlyphsAgreeWithHarfBuzz)
{
    // The device's names, and the family of the font file behind each.
    struct Script {
        const char* name;
        const char* deviceName;
        const char* family;
        const char* path;
        const char* locale;
        int32_t bidiLevel;
        std::u16string text;
    } scripts[] = {
        {"latin", "DejaVu Sans", "DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "en", 0,
         u"The office waffles fjord, AVATAR Type na\u00EFve."},
        {"arabic", "Geeza Pro", "Noto Naskh Arabic", "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", "ar", 1,
         u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0643\u062A\u0627\u0628"},
        {"japanese", "Hiragino Kaku Gothic ProN", "Noto Sans CJK JP", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "ja", 0,
         u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u89E3\u6790\u3057\u307E\u3059\u3002"},
    };
    for (const Script& script : scripts) {
        // Set before preparing, since the paragraph takes its direction from the settings.
        settings.bidiLevel = script.bidiLevel;
        const Atom language = format({{"locale", str(script.locale)}}, description(script.deviceName));
        ASSERT_EQ(prepared(text(script.text, language), true), "") << script.name;
        std::vector<uint32_t> got;
        for (int32_t i = 0; i < units()->count(); ++i)
            got.push_back(units()->element(i).code);

        hb_blob_t* blob = hb_blob_create_from_file(script.path);
        hb_face_t* face = nullptr;
        // A font collection holds several faces in one file, so the face is picked by its family
        // name. The matching face is kept and the others are destroyed as they are passed over.
        for (unsigned index = 0; index < hb_face_count(blob) && !face; ++index) {
            hb_face_t* candidate = hb_face_create(blob, index);
            char family[64] = {};
            // Holds the buffer's capacity going in; the call changes it, so it is set anew for
            // each face.
            unsigned size = sizeof family;
            hb_ot_name_get_utf8(candidate, HB_OT_NAME_ID_FONT_FAMILY, HB_LANGUAGE_INVALID, &size, family);
            if (std::string(family) == script.family)
                face = candidate;
            else
                hb_face_destroy(candidate);
        }
        ASSERT_NE(face, nullptr) << script.name;
        hb_font_t* font = hb_font_create(face);
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(script.text.data()), int(script.text.size()), 0,
                            -1);
        // Takes direction and script from the text. The language is set afterwards so that the
        // script's locale stands in place of the guessed one, as it can change which glyphs a font
        // picks.
        hb_buffer_guess_segment_properties(buffer);
        hb_buffer_set_language(buffer, hb_language_from_string(script.locale, -1));
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        std::vector<uint32_t> expected;
        // After shaping, this field holds the glyph id, no longer the character.
        for (unsigned k = 0; k < count; ++k)
            expected.push_back(infos[k].codepoint);
        // HarfBuzz gives right-to-left glyphs in visual order, while the engine's units stay in
        // the order of the text, so the expected list is turned round.
        if (script.bidiLevel == 1)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << script.name;
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
}

// Word starts of a Latin paragraph where ICU's word boundaries fall.
TEST_F(TextBlockParagraphApiTest, WordStartsAgreeWithIcu)
{
    const std::u16string prose = u"It's 3.14 o'clock, e.g. \"well-known\" words: can't stop! Twice.";
    // The cut at 20 falls inside "e.g.", right after the e, so words must be found across the two
    // elements and not for each on its own.
    ASSERT_EQ(prepared(group({text(prose.substr(0, 20), format()), text(prose.substr(20), format())})), "");
    std::set<int32_t> ours;
    // Starts at 1 because ICU's first answer is the first boundary after the start of the text.
    for (int32_t i = 1; i < units()->count(); ++i) {
        if (units()->boundary(i) & bits::kWordStart)
            ours.insert(int32_t(units()->boundary(i) & bits::kTextOffsetMask));
    }
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* words =
        ubrk_open(UBRK_WORD, "en", reinterpret_cast<const UChar*>(prose.data()), int32_t(prose.size()), &status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::set<int32_t> icu;
    for (int32_t at = ubrk_next(words); at != UBRK_DONE; at = ubrk_next(words)) {
        // ICU also reports the end of the text as a boundary, where no word starts.
        if (at < int32_t(prose.size()))
            icu.insert(at);
    }
    ubrk_close(words);
    EXPECT_EQ(ours, icu);
}

} // namespace
} // namespace coreplayer::api
