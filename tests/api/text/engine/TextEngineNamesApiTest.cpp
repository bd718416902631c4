// The name classes of the text engine hold exactly the texts the engine's
// setters accept, each class its whole list.

#include <string>
#include <utility>
#include <vector>

#include "api/ApiIndices.h"
#include "tests/api/ApiCallFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Reads the constants of the text engine's name classes and compares each with the text a table
// gives for it. A row pairs a class id with constant names and their expected texts; the test
// walks the rows, fetches the class as an atom and reads the constant from the class itself, with
// no instance made. A last check compares two atoms directly, because equal letters alone would
// not show that two classes share one string.
class TextEngineNamesApiTest : public ApiCallFixture {
protected:
    // The toplevel turns the id into the class object, and its atom is what get needs to read a
    // static constant.
    Atom classAtom(uint32_t classId) { return PlayerToplevel::from(toplevel)->apiClass(classId)->toAtom(); }
};

// The loops read just the names listed here, so a constant added to one of the classes needs its
// own pair to be covered.
TEST_F(TextEngineNamesApiTest, EveryNameClassHoldsItsTexts)
{
    using Constants = std::vector<std::pair<const char*, const char*>>;
    // The text is written out and not derived from the name, since the two don't follow one rule:
    // EMBEDDED_CFF gives "embeddedCFF", where plain camel case would give "embeddedCff".
    struct Case {
        uint32_t classId;
        Constants constants;
    };
    const Case cases[] = {
        {classes::zephyl_text_engine_BreakOpportunity, {{"AUTO", "auto"}, {"ANY", "any"}, {"NONE", "none"}, {"ALL", "all"}}},
        {classes::zephyl_text_engine_CFFHinting, {{"NONE", "none"}, {"HORIZONTAL_STEM", "horizontalStem"}}},
        {classes::zephyl_text_engine_DigitCase, {{"DEFAULT", "default"}, {"LINING", "lining"}, {"OLD_STYLE", "oldStyle"}}},
        {classes::zephyl_text_engine_DigitWidth,
         {{"DEFAULT", "default"}, {"PROPORTIONAL", "proportional"}, {"TABULAR", "tabular"}}},
        {classes::zephyl_text_engine_FontLookup, {{"DEVICE", "device"}, {"EMBEDDED_CFF", "embeddedCFF"}}},
        {classes::zephyl_text_engine_FontPosture, {{"NORMAL", "normal"}, {"ITALIC", "italic"}}},
        {classes::zephyl_text_engine_FontWeight, {{"NORMAL", "normal"}, {"BOLD", "bold"}}},
        {classes::zephyl_text_engine_JustificationStyle,
         {{"PUSH_IN_KINSOKU", "pushInKinsoku"},
          {"PUSH_OUT_ONLY", "pushOutOnly"},
          {"PRIORITIZE_LEAST_ADJUSTMENT", "prioritizeLeastAdjustment"}}},
        {classes::zephyl_text_engine_Kerning, {{"ON", "on"}, {"OFF", "off"}, {"AUTO", "auto"}}},
        {classes::zephyl_text_engine_LigatureLevel,
         {{"NONE", "none"}, {"MINIMUM", "minimum"}, {"COMMON", "common"}, {"UNCOMMON", "uncommon"}, {"EXOTIC", "exotic"}}},
        {classes::zephyl_text_engine_LineJustification,
         {{"UNJUSTIFIED", "unjustified"},
          {"ALL_BUT_LAST", "allButLast"},
          {"ALL_INCLUDING_LAST", "allIncludingLast"},
          {"ALL_BUT_MANDATORY_BREAK", "allButMandatoryBreak"}}},
        {classes::zephyl_text_engine_RenderingMode, {{"NORMAL", "normal"}, {"CFF", "cff"}}},
        {classes::zephyl_text_engine_TabAlignment,
         {{"START", "start"}, {"CENTER", "center"}, {"END", "end"}, {"DECIMAL", "decimal"}}},
        {classes::zephyl_text_engine_TextLineValidity,
         {{"VALID", "valid"}, {"POSSIBLY_INVALID", "possiblyInvalid"}, {"INVALID", "invalid"}, {"STATIC", "static"}}},
        {classes::zephyl_text_engine_TextLineCreationResult,
         {{"SUCCESS", "success"},
          {"EMERGENCY", "emergency"},
          {"COMPLETE", "complete"},
          {"INSUFFICIENT_WIDTH", "insufficientWidth"}}},
        {classes::zephyl_text_engine_TextBaseline,
         {{"ROMAN", "roman"},
          {"ASCENT", "ascent"},
          {"DESCENT", "descent"},
          {"IDEOGRAPHIC_TOP", "ideographicTop"},
          {"IDEOGRAPHIC_CENTER", "ideographicCenter"},
          {"IDEOGRAPHIC_BOTTOM", "ideographicBottom"},
          {"USE_DOMINANT_BASELINE", "useDominantBaseline"}}},
        {classes::zephyl_text_engine_TextRotation,
         {{"ROTATE_0", "rotate0"},
          {"ROTATE_90", "rotate90"},
          {"ROTATE_180", "rotate180"},
          {"ROTATE_270", "rotate270"},
          {"AUTO", "auto"}}},
        {classes::zephyl_text_engine_TypographicCase,
         {{"DEFAULT", "default"},
          {"TITLE", "title"},
          {"CAPS", "caps"},
          {"SMALL_CAPS", "smallCaps"},
          {"UPPERCASE", "uppercase"},
          {"LOWERCASE", "lowercase"},
          {"CAPS_AND_SMALL_CAPS", "capsAndSmallCaps"}}},
    };
    for (const Case& c : cases) {
        for (const auto& [name, expected] : c.constants) {
            // Before C++20 a lambda can't capture a structured binding, so the name goes into an
            // ordinary variable that the lambda below can use.
            const char* constant = name;
            // The class is looked up again inside the lambda, so an error in the lookup and one in
            // the read both reach outcome. The message prints the constant alone; for a name such
            // as AUTO, which stands in three rows, the expected text has to be read with it.
            EXPECT_EQ(outcome([&] { return get(classAtom(c.classId), constant); }), expected) << constant;
        }
    }
    // Both are the one interned text, as the setters compare them.
    EXPECT_EQ(get(classAtom(classes::zephyl_text_engine_FontWeight), "NORMAL"),
              get(classAtom(classes::zephyl_text_engine_FontPosture), "NORMAL"));
}

} // namespace
} // namespace coreplayer::api
