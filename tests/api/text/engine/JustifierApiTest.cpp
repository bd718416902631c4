// Justifiers and tab stops: defaults, the spacing rules, the choice of a
// justifier for a locale, copies, and the layout engine's rules a
// justifier makes for itself.

#include <cmath>
#include <string>

#include "api/text/engine/TextJustifierObject.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "tests/api/text/engine/TextEngineFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Checks justifiers and tab stops from two sides: as script objects whose setters accept or refuse
// values, and as the JustifierRules that the layout engine gets from a justifier. The spacing
// setters are checked against one another, so the order of assignments decides whether a value is
// accepted. Engine rules are built from the settings present at the first request and then kept,
// so a test has to finish its setters before it asks for them.
constexpr const char* kRefused = "ArgumentError: Error #2004: One of the parameters is invalid.";

class JustifierApiTest : public TextEngineFixture {
protected:
    Atom space(std::initializer_list<Atom> arguments = {})
    {
        return make(classes::zephyl_text_engine_SpaceJustifier, arguments);
    }
    // Packs the result into one string for the table: class, line justification, then a property
    // that only fits that class. "en" gives "[object SpaceJustifier] unjustified false"; a refusal
    // gives the error text alone, because made is then still undefined and has nothing to read.
    std::string forLocale(Atom locale)
    {
        Atom made = razuvez::undefinedAtom;
        const std::string answer = outcomeOf([&] {
            return made = call(classAtom(classes::zephyl_text_engine_TextJustifier), "getJustifierForLocale",
                               {locale});
        });
        if (answer.find("Error") != std::string::npos)
            return answer;
        return answer + " " + text(get(made, "lineJustification")) + " "
               + (answer == "[object EastAsianJustifier]" ? text(get(made, "justificationStyle"))
                                                          : text(get(made, "letterSpacing")));
    }
    // The engine's rules, made on the justifier's first request and kept.
    fontengine::JustifierRules* rulesOf(Atom justifier)
    {
        auto* native = static_cast<TextJustifierObject*>(razuvez::atomObject(justifier));
        fontengine::JustifierRules* rules = nullptr;
        // The lambda returns undefined whatever the rules are, so the text "undefined" means just
        // that nothing was thrown; callers check for null themselves.
        EXPECT_EQ(outcomeOf([&] {
                      rules = native->engineJustifier(toplevel);
                      return razuvez::undefinedAtom;
                  }),
                  "undefined");
        EXPECT_EQ(native->engineJustifier(toplevel), rules);
        return rules;
    }
};

TEST_F(JustifierApiTest, SpacingsKeepMinimumBelowOptimumBelowMaximum)
{
    const Atom fresh = space();
    EXPECT_EQ(text(get(fresh, "minimumSpacing")), "0.5");
    EXPECT_EQ(text(get(fresh, "optimumSpacing")), "1");
    EXPECT_EQ(text(get(fresh, "maximumSpacing")), "1.5");
    EXPECT_EQ(text(get(fresh, "letterSpacing")), "false");
    EXPECT_EQ(text(get(fresh, "locale")), "en");
    EXPECT_EQ(text(get(fresh, "lineJustification")), "unjustified");

    struct Step {
        const char* property;
        double value;
        const char* answer;
    };
    // Each inner list runs in order on one new justifier, starting from 0.5, 1 and 1.5. A minimum
    // of 1.2 is refused on its own because it exceeds the optimum 1, but passes once the maximum
    // is 2 and the optimum 1.8. Raising the optimum first would break the maximum of 1.5. In the
    // last list the optimum is NaN, comparisons with NaN are false, and so even a minimum of 9 is
    // accepted.
    const std::vector<std::vector<Step>> sequences = {
        {{"minimumSpacing", 1.2, kRefused}},
        {{"maximumSpacing", 2, "2"}, {"optimumSpacing", 1.8, "1.8"}, {"minimumSpacing", 1.2, "1.2"}},
        {{"maximumSpacing", 0.9, kRefused}},
        {{"minimumSpacing", -0.1, kRefused}},
        {{"optimumSpacing", 0.4, kRefused}},
        {{"optimumSpacing", NAN, "NaN"}, {"minimumSpacing", 9, "9"}},
    };
    for (const auto& sequence : sequences) {
        const Atom target = space();
        for (const Step& step : sequence)
            EXPECT_EQ(assigned(target, step.property, num(step.value)), step.answer)
                << step.property << " " << step.value;
    }
    // One letter is too short for a locale, and gives a different error from null.
    EXPECT_EQ(outcomeOf([&] { return construct(classes::zephyl_text_engine_SpaceJustifier, {str("e")}); }), kRefused);
    EXPECT_EQ(outcomeOf([&] { return construct(classes::zephyl_text_engine_SpaceJustifier, {razuvez::nullStringAtom}); }),
              "TypeError: Error #2007: Parameter locale must be non-null.");
    EXPECT_EQ(outcomeOf([&] { return construct(classes::zephyl_text_engine_TextJustifier, {str("en"), str("allButLast")}); }),
              "ArgumentError: Error #2012: TextJustifier class cannot be instantiated.");
    EXPECT_EQ(assigned(fresh, "lineJustification", str("all")),
              "ArgumentError: Error #2008: Parameter lineJustification must be one of the accepted values.");
}

TEST_F(JustifierApiTest, ALocalesJustifierIsEastAsianForItsFirstTwoLetters)
{
    struct Case {
        Atom locale;
        const char* answer;
    };
    // Two lower-case letters decide: what follows them, "-JP" or "_KR", has no effect, and "JA"
    // falls through to the space justifier. Null and undefined give error 2004 here, not the 2007
    // that the SpaceJustifier constructor gives for null.
    const Case cases[] = {
        {str("ja-JP"), "[object EastAsianJustifier] allButLast pushInKinsoku"},
        {str("zh"), "[object EastAsianJustifier] allButLast pushInKinsoku"},
        {str("ko_KR"), "[object EastAsianJustifier] allButLast pushInKinsoku"},
        {str("en"), "[object SpaceJustifier] unjustified false"},
        {str("JA"), "[object SpaceJustifier] unjustified false"},
        {str("j"), kRefused},
        {razuvez::nullStringAtom, kRefused},
        {razuvez::undefinedAtom, kRefused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forLocale(c.locale), c.answer) << text(c.locale);
}

TEST_F(JustifierApiTest, ClonesKeepFlagsAndSpacings)
{
    const Atom eastAsian = make(classes::zephyl_text_engine_EastAsianJustifier,
                                {str("ja"), str("allIncludingLast"), str("pushOutOnly")});
    set(eastAsian, "composeTrailingIdeographicSpaces", razuvez::trueAtom);
    const Atom eastCopy = call(eastAsian, "clone", {});
    EXPECT_NE(eastCopy, eastAsian);
    EXPECT_EQ(text(get(eastCopy, "composeTrailingIdeographicSpaces")), "true");
    EXPECT_EQ(text(get(eastCopy, "lineJustification")), "allIncludingLast");
    EXPECT_EQ(text(get(eastCopy, "justificationStyle")), "pushOutOnly");

    // The spacings are set to NaN next, which the ordering rule lets through and which can't be
    // mistaken for the defaults 0.5, 1 and 1.5. The clone must carry them over unchanged.
    const Atom spaced = space({str("fr"), str("allButMandatoryBreak"), razuvez::trueAtom});
    set(spaced, "maximumSpacing", num(NAN));
    set(spaced, "optimumSpacing", num(NAN));
    set(spaced, "minimumSpacing", num(NAN));
    const Atom copy = call(spaced, "clone", {});
    for (const char* name : {"minimumSpacing", "optimumSpacing", "maximumSpacing"})
        EXPECT_EQ(text(get(copy, name)), "NaN") << name;
    EXPECT_EQ(text(get(copy, "letterSpacing")), "true");
    EXPECT_EQ(text(get(copy, "locale")), "fr");
    EXPECT_EQ(assigned(eastAsian, "justificationStyle", razuvez::nullStringAtom),
              "TypeError: Error #2007: Parameter justificationStyle must be non-null.");
}

TEST_F(JustifierApiTest, TabStopsTakeAnyTokenAndNoNegativePosition)
{
    struct Case {
        const char* property;
        Atom value;
        const char* answer;
    };
    const Case cases[] = {
        {"position", num(0), "0"},
        {"position", num(-0.5), kRefused},
        {"position", num(NAN), "NaN"},
        {"decimalAlignmentToken", str(""), ""},
        {"decimalAlignmentToken", razuvez::nullStringAtom,
         "TypeError: Error #2007: Parameter decimalAlignmentToken must be non-null."},
        {"alignment", str("decimal"), "decimal"},
        {"alignment", str("left"), "ArgumentError: Error #2008: Parameter alignment must be one of the accepted values."},
    };
    // A new stop per case, built with "end" and 3, so that the accepted 0 and "decimal" differ
    // from what was there before.
    for (const Case& c : cases)
        EXPECT_EQ(assigned(make(classes::zephyl_text_engine_TabStop, {str("end"), num(3)}), c.property, c.value),
                  c.answer)
            << c.property;
    const Atom stop = make(classes::zephyl_text_engine_TabStop);
    EXPECT_EQ(text(get(stop, "alignment")), "start");
    EXPECT_EQ(text(get(stop, "position")), "0");
    EXPECT_EQ(text(get(stop, "decimalAlignmentToken")), "");
}

TEST_F(JustifierApiTest, EngineRulesCarryTheJustifiersSettings)
{
    const Atom spaced = space({str("en"), str("allIncludingLast"), razuvez::trueAtom});
    set(spaced, "maximumSpacing", num(2));
    set(spaced, "minimumSpacing", num(0.25));
    // Must follow the setters above, since this first request fixes the numbers.
    const fontengine::JustifierRules* rules = rulesOf(spaced);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->operations, &fontengine::kSpaceJustifierOperations);
    EXPECT_EQ(rules->lineJustification, fontengine::kAllIncludingLast);
    const fontengine::SpacingRecord& spaceRecord = rules->spaceRecords[fontengine::kSpaceRecord];
    // Spacings become integers with 2048 standing for 1.0: 0.25 gives 512, the untouched optimum
    // of 1 gives 2048, and 2 gives 4096.
    EXPECT_EQ(spaceRecord.minimum, 512);
    EXPECT_EQ(spaceRecord.optimum, 2048);
    EXPECT_EQ(spaceRecord.maximum, 4096);
    const fontengine::SpacingRecord& letters = rules->spaceRecords[fontengine::kLetterSpacingRecord];
    EXPECT_EQ(letters.maximum, 2048);
    set(spaced, "optimumSpacing", num(1.5));
    // Rules made anew would hold 1.5 * 2048 = 3072; the old 2048 shows that a later setter doesn't
    // reach them.
    EXPECT_EQ(rulesOf(spaced)->spaceRecords[fontengine::kSpaceRecord].optimum, 2048) << "made once, kept";

    const Atom eastAsian = make(classes::zephyl_text_engine_EastAsianJustifier,
                                {str("ja-JP"), str("allButMandatoryBreak"), str("prioritizeLeastAdjustment")});
    set(eastAsian, "composeTrailingIdeographicSpaces", razuvez::trueAtom);
    const fontengine::JustifierRules* eastRules = rulesOf(eastAsian);
    ASSERT_NE(eastRules, nullptr);
    EXPECT_EQ(eastRules->operations, &fontengine::kEastAsianJustifierOperations);
    EXPECT_EQ(eastRules->justificationStyle, fontengine::kPrioritizeLeastAdjustment);
    EXPECT_EQ(eastRules->lineJustification, fontengine::kAllButMandatoryBreak);
    // The script flag was set to true, and the engine's field expresses the opposite: trailing
    // spaces that are composed don't hang, hence 0.
    EXPECT_EQ(eastRules->ideographicSpaceHangs, 0);
}

} // namespace
} // namespace coreplayer::api
