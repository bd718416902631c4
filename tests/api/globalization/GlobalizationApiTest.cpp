// The globalization classes as script reaches them: their constants, the
// options and statuses of Collator, the parts of a LocaleID and the case
// conversions of StringTools.

#include <cmath>
#include <initializer_list>
#include <string>

#include "api/ApiIndices.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateObject.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Calls the globalization classes by name, as a script would, and compares results as text. The
// fixture builds instances from class ids and makes strings in two ways, interned or created at
// run time, because some arguments are recognised only in interned form. Errors come by two
// routes: some bad arguments raise, others leave a word in lastOperationStatus. That status
// belongs to the instance and changes with later operations, so the tests read it directly after
// the call it describes.
class GlobalizationApiTest : public ApiCallFixture {
protected:
    Atom classOf(uint32_t classId) { return toplevel->apiClass(classId)->toAtom(); }

    Atom make(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        // Slot 0 holds the class itself and the arguments follow from slot 1, while argc counts
        // the arguments alone. The array therefore has room for at most three arguments, which is
        // what DateTimeFormatter takes.
        Atom argv[4] = {classOf(classId)};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return razuvez::atomObject(argv[0])->construct(argc, argv);
    }

    // Interned text is the same string object as an equal constant. Mode and style names must be
    // passed this way, as the tests with builtString show.
    Atom str(const char* text) { return core->internCString(text)->toAtom(); }
    Atom utf8(const char* text) { return core->newStringFromUtf8(text, -1)->toAtom(); }
    // A text made at run time, not the interned constant.
    Atom builtString(const char* text) { return core->newStringFromUtf8(text, -1)->toAtom(); }
};

TEST_F(GlobalizationApiTest, ConstantClassesHoldTheirNames)
{
    // Values are compared as text, so names and numbers share a table. A digits type is the code
    // point of that script's zero: 1632 is U+0660 and 66720 is U+104A0.
    const struct {
        uint32_t classId;
        const char* name;
        const char* value;
    } cases[] = {
        {classes::zephyl_globalization_LastOperationStatus, "NO_ERROR", "noError"},
        {classes::zephyl_globalization_LastOperationStatus, "PLATFORM_API_FAILED", "platformAPIFailed"},
        {classes::zephyl_globalization_CollatorMode, "MATCHING", "matching"},
        {classes::zephyl_globalization_DateTimeStyle, "MEDIUM", "medium"},
        {classes::zephyl_globalization_DateTimeNameStyle, "LONG_ABBREVIATION", "longAbbreviation"},
        {classes::zephyl_globalization_DateTimeNameContext, "STANDALONE", "standalone"},
        {classes::zephyl_globalization_NationalDigitsType, "ARABIC_INDIC", "1632"},
        {classes::zephyl_globalization_NationalDigitsType, "OSMANYA", "66720"},
        {classes::zephyl_globalization_LocaleID, "DEFAULT", "i-default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { return get(classOf(c.classId), c.name); }), c.value) << c.name;
}

TEST_F(GlobalizationApiTest, CollatorModesAndOptions)
{
    Atom matching = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { matching = make(classes::zephyl_globalization_Collator, {str("en-US"), str("matching")}); }).raised);
    // The matching mode turns these five options on together. numericComparison is not among them
    // and is checked on its own below.
    for (const char* option : {"ignoreCase", "ignoreDiacritics", "ignoreKanaType", "ignoreSymbols", "ignoreCharacterWidth"})
        EXPECT_EQ(outcome([&] { return get(matching, option); }), "true") << option;
    EXPECT_EQ(outcome([&] { return get(matching, "numericComparison"); }), "false");
    EXPECT_EQ(outcome([&] { return get(matching, "lastOperationStatus"); }), "noError");
    // The bytes C3 84 are a capital A with diaeresis, so equality with a plain small a needs both
    // ignoreCase and ignoreDiacritics.
    EXPECT_EQ(outcome([&] { return call(matching, "equals", {utf8("\xC3\x84pfel"), str("apfel")}); }), "true");

    Atom sorting = razuvez::undefinedAtom;
    // Without a mode argument the collator sorts, which shows in ignoreCase being off.
    ASSERT_FALSE(raised([&] { sorting = make(classes::zephyl_globalization_Collator, {str("en-US")}); }).raised);
    EXPECT_EQ(outcome([&] { return get(sorting, "ignoreCase"); }), "false");
    ASSERT_FALSE(raised([&] {
        toplevel->setPublicProperty(sorting, core->internCString("ignoreSymbols"), razuvez::trueAtom);
    }).raised);
    // The unsupported option is reported through the status and does not raise, and the property
    // still reads back the value that was set.
    EXPECT_EQ(outcome([&] { return get(sorting, "lastOperationStatus"); }), "unsupportedError");
    EXPECT_EQ(outcome([&] { return get(sorting, "ignoreSymbols"); }), "true");
    EXPECT_EQ(outcome([&] { return call(sorting, "compare", {str(""), str("a")}); }), "-1");
    EXPECT_EQ(outcome([&] { return call(sorting, "compare", {str(""), str("")}); }), "0");
    EXPECT_EQ(outcome([&] { return call(sorting, "compare", {str("b"), str("a")}); }), "1");
    EXPECT_EQ(outcome([&] { return get(sorting, "requestedLocaleIDName"); }), "en-US");

    // The characters are right but the string is not the interned one, so the mode is refused with
    // #1508. The same kind of name made by str was accepted above.
    const RaisedError built =
        raised([&] { make(classes::zephyl_globalization_Collator, {str("en-US"), builtString("sorting")}); });
    EXPECT_NE(built.text.find("1508"), std::string::npos) << built.text;
    const RaisedError nullText = raised([&] { call(sorting, "compare", {razuvez::nullObjectAtom, str("a")}); });
    EXPECT_NE(nullText.text.find("2007"), std::string::npos) << nullText.text;
}

TEST_F(GlobalizationApiTest, LocaleIdsReportTheirPartsAndStatuses)
{
    // Parts come back in canonical case whatever the input used: "hant" gives "Hant" and "tw"
    // gives "TW". A region or script the name does not state is filled in from the language, as
    // "US" for "en", and the status then warns of the fallback.
    const struct {
        const char* name;
        const char* method;
        const char* part;
        const char* status;
    } cases[] = {
        {"zh_hant_tw", "getLanguage", "zh", "noError"},
        {"zh_hant_tw", "getScript", "Hant", "noError"},
        {"zh_hant_tw", "getRegion", "TW", "noError"},
        {"en", "getRegion", "US", "usingFallbackWarning"},
        {"en", "getScript", "Latn", "usingFallbackWarning"},
        {"en", "getVariant", "", "noError"},
        {"ar", "isRightToLeft", "true", "noError"},
        {"he", "isRightToLeft", "true", "noError"},
        {"fa", "isRightToLeft", "true", "noError"},
        {"en", "isRightToLeft", "false", "noError"},
        {"mn-Mong", "isRightToLeft", "false", "noError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.method);
        // A new LocaleID for each row, so the status read at the end can only come from this row's
        // construction and call.
        Atom locale = razuvez::undefinedAtom;
        ASSERT_FALSE(raised([&] { locale = make(classes::zephyl_globalization_LocaleID, {str(c.name)}); }).raised);
        EXPECT_EQ(outcome([&] { return call(locale, c.method, {}); }), c.part);
        EXPECT_EQ(outcome([&] { return get(locale, "lastOperationStatus"); }), c.status);
    }
    Atom keyed = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        // Keywords follow the @ and are separated by semicolons. The name keeps them whole, while
        // getKeysAndValues splits them into properties of an object.
        keyed = make(classes::zephyl_globalization_LocaleID, {str("de-DE@collation=phonebook;currency=EUR")});
    }).raised);
    EXPECT_EQ(outcome([&] { return get(keyed, "name"); }), "de-DE@collation=phonebook;currency=EUR");
    Atom keys = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { keys = call(keyed, "getKeysAndValues", {}); }).raised);
    EXPECT_EQ(outcome([&] { return get(keys, "collation"); }), "phonebook");
    EXPECT_EQ(outcome([&] { return get(keys, "currency"); }), "EUR");
}

TEST_F(GlobalizationApiTest, StringToolsConvertByTheRequestedLocalesRules)
{
    const struct {
        const char* locale;
        const char* method;
        const char* text;
        const char* converted;
    } cases[] = {
        {"tr-TR", "toUpperCase", "i", "\xC4\xB0"},
        {"i-default", "toUpperCase", "i", "I"},
        {"en-US", "toUpperCase", "", ""},
        {"de-DE", "toUpperCase", "stra\xC3\x9F" "e", "STRASSE"},
        {"tr-TR", "toLowerCase", "I", "\xC4\xB1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        Atom tools = razuvez::undefinedAtom;
        ASSERT_FALSE(raised([&] { tools = make(classes::zephyl_globalization_StringTools, {str(c.locale)}); }).raised);
        EXPECT_EQ(outcome([&] { return call(tools, c.method, {utf8(c.text)}); }), c.converted);
        EXPECT_EQ(outcome([&] { return get(tools, "lastOperationStatus"); }), "noError");
    }
    // A null locale name raises #2007 from the constructor, so there is no instance whose status
    // could be asked.
    const RaisedError nullName =
        raised([&] { make(classes::zephyl_globalization_StringTools, {razuvez::nullObjectAtom}); });
    EXPECT_NE(nullName.text.find("2007"), std::string::npos) << nullName.text;
}

TEST_F(GlobalizationApiTest, NumberFormattersFormatAndParseWithTheirStatuses)
{
    Atom numbers = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { numbers = make(classes::zephyl_globalization_NumberFormatter, {str("en-US")}); }).raised);
    // Setting a bad value must not raise, and this helper asserts that. Whether the value was
    // taken has to be read from the status afterwards.
    const auto set = [&](const char* name, Atom value) {
        ASSERT_FALSE(raised([&] { toplevel->setPublicProperty(numbers, core->internCString(name), value); }).raised);
    };
    const auto status = [&] { return outcome([&] { return get(numbers, "lastOperationStatus"); }); };
    EXPECT_EQ(outcome([&] { return call(numbers, "formatNumber", {core->atomFromDouble(std::nan(""))}); }), "NaN");
    set("digitsType", razuvez::intAtom(1632));
    // With digits type 1632 each digit is added to U+0660, so 120 becomes U+0661, U+0662, U+0660,
    // here written as their UTF-8 bytes.
    EXPECT_EQ(outcome([&] { return call(numbers, "formatInt", {razuvez::intAtom(120)}); }),
              "\xD9\xA1\xD9\xA2\xD9\xA0");
    set("digitsType", razuvez::intAtom(48));
    set("fractionalDigits", razuvez::intAtom(-1));
    // Two kinds of refusal have different statuses: a negative digit count is an illegal argument,
    // while a format number beyond the known ones is an invalid attribute value. The latter leaves
    // the old format, 1, in place.
    EXPECT_EQ(status(), "illegalArgumentError");
    set("negativeNumberFormat", razuvez::intAtom(5));
    EXPECT_EQ(status(), "invalidAttrValue");
    EXPECT_EQ(outcome([&] { return get(numbers, "negativeNumberFormat"); }), "1");

    Atom parsed = razuvez::undefinedAtom;
    // parse looks for a number inside the text. The minus sign is at index 3 and the last digit at
    // index 7, so endIndex 8 is one past the number.
    ASSERT_FALSE(raised([&] { parsed = call(numbers, "parse", {str("abc-12.5xyz")}); }).raised);
    EXPECT_EQ(outcome([&] { return get(parsed, "value"); }), "-12.5");
    EXPECT_EQ(outcome([&] { return get(parsed, "startIndex"); }), "3");
    EXPECT_EQ(outcome([&] { return get(parsed, "endIndex"); }), "8");
    // parseNumber accepts surrounding blanks and group separators but no other text, so "12abc" is
    // a parse error here although parse would allow letters around a number.
    EXPECT_EQ(outcome([&] { return call(numbers, "parseNumber", {str(" 1,234.5 ")}); }), "1234.5");
    EXPECT_EQ(outcome([&] { return call(numbers, "parseNumber", {str("12abc")}); }), "NaN");
    EXPECT_EQ(status(), "parseError");
    ASSERT_FALSE(raised([&] { parsed = call(numbers, "parse", {str("")}); }).raised);
    EXPECT_EQ(status(), "illegalArgumentError");
    EXPECT_EQ(outcome([&] { return get(parsed, "value"); }), "NaN");
    // A failed parse has no start, and the index then holds the largest signed 32-bit value, not
    // -1.
    EXPECT_EQ(outcome([&] { return get(parsed, "startIndex"); }), "2147483647");
}

TEST_F(GlobalizationApiTest, CurrencyFormattersShowTheTextEachCallAsksFor)
{
    Atom money = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { money = make(classes::zephyl_globalization_CurrencyFormatter, {str("en-US")}); }).raised);
    const auto status = [&] { return outcome([&] { return get(money, "lastOperationStatus"); }); };
    // The currency code has to be in capitals. The call returns normally, the status tells of the
    // refusal, and the old symbol stays.
    EXPECT_EQ(outcome([&] { return call(money, "setCurrency", {str("usd"), str("US$")}); }), "undefined");
    EXPECT_EQ(status(), "illegalArgumentError");
    EXPECT_EQ(outcome([&] { return get(money, "currencySymbol"); }), "$");
    // The second round calls the plain form right after the symbol form, so it would fail if one
    // call's choice of text carried over into the next.
    for (int round = 0; round < 2; ++round) {
        EXPECT_NE(outcome([&] { return call(money, "format", {core->atomFromDouble(12.5)}); }).find("USD"),
                  std::string::npos);
        EXPECT_EQ(outcome([&] { return call(money, "format", {core->atomFromDouble(12.5), razuvez::trueAtom}); }),
                  "$12.50");
    }
    // The refused setCurrency above left the formatter on USD, so its symbol still stands for that
    // currency.
    EXPECT_EQ(outcome([&] { return call(money, "formattingWithCurrencySymbolIsSafe", {str("USD")}); }), "true");
    ASSERT_FALSE(raised([&] {
        // Format 0 puts the symbol directly before the amount. Parsing follows the format, so
        // "$12" is read as 12 while "12$" is a parse error with the value NaN.
        toplevel->setPublicProperty(money, core->internCString("positiveCurrencyFormat"), razuvez::intAtom(0));
    }).raised);
    Atom parsed = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { parsed = call(money, "parse", {str("$12")}); }).raised);
    EXPECT_EQ(outcome([&] { return get(parsed, "value"); }), "12");
    EXPECT_EQ(outcome([&] { return get(parsed, "currencyString"); }), "$");
    ASSERT_FALSE(raised([&] { parsed = call(money, "parse", {str("12$")}); }).raised);
    EXPECT_EQ(status(), "parseError");
    EXPECT_EQ(outcome([&] { return get(parsed, "value"); }), "NaN");
}

TEST_F(GlobalizationApiTest, DateFormattersTakeStylesAndRepairPatterns)
{
    // The custom style cannot be asked for at construction and raises #2007. The same request
    // through setDateTimeStyles below raises nothing: it sets the status and keeps the styles
    // "short" and "none".
    const RaisedError custom = raised(
        [&] { make(classes::zephyl_globalization_DateTimeFormatter, {str("en-US"), str("custom"), str("long")}); });
    EXPECT_NE(custom.text.find("2007"), std::string::npos) << custom.text;
    const RaisedError built = raised([&] {
        // As with the collator's mode, a style name that is not the interned string is refused,
        // here with #2008.
        make(classes::zephyl_globalization_DateTimeFormatter, {str("en-US"), builtString("long"), str("long")});
    });
    EXPECT_NE(built.text.find("2008"), std::string::npos) << built.text;

    Atom dates = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        dates = make(classes::zephyl_globalization_DateTimeFormatter, {str("fr-FR"), str("short"), str("none")});
    }).raised);
    const auto status = [&] { return outcome([&] { return get(dates, "lastOperationStatus"); }); };
    EXPECT_EQ(outcome([&] { return call(dates, "setDateTimeStyles", {str("custom"), str("long")}); }), "undefined");
    EXPECT_EQ(status(), "illegalArgumentError");
    EXPECT_EQ(outcome([&] { return call(dates, "getDateStyle", {}); }), "short");
    EXPECT_EQ(outcome([&] { return call(dates, "getTimeStyle", {}); }), "none");
    // Weekdays count from Sunday as 0, so 1 is the Monday on which French weeks begin.
    EXPECT_EQ(outcome([&] { return call(dates, "getFirstWeekday", {}); }), "1");

    // Six E's are more than the formatter takes. The pattern is repaired to four and accepted with
    // a warning, and the styles then read "custom".
    call(dates, "setDateTimePattern", {str("EEEEEE yyyy-MM-dd HH:mm")});
    EXPECT_EQ(status(), "usingFallbackWarning");
    EXPECT_EQ(outcome([&] { return call(dates, "getDateTimePattern", {}); }), "EEEE yyyy-MM-dd HH:mm");
    EXPECT_EQ(outcome([&] { return call(dates, "getTimeStyle", {}); }), "custom");
    // This pattern is rejected outright and the repaired one stays in force, as the text formatted
    // below shows.
    call(dates, "setDateTimePattern", {str("L")});
    EXPECT_EQ(status(), "patternSyntaxError");

    razuvez::DateClass* dateClass = razuvez::DateClass::of(toplevel);
    // The time is 23:59:58 UTC on 29 February 2024, two seconds before March. The minutes are cut
    // off, not rounded up, and formatUTC keeps the machine's time zone out of the result.
    const Atom leapDay = dateClass->newDate(1709251198000.0)->toAtom();
    EXPECT_EQ(outcome([&] { return call(dates, "formatUTC", {leapDay}); }), "jeudi 2024-02-29 23:59");
    EXPECT_EQ(status(), "noError");
    // The start of the year 1600, a time past the year 31000 and no time at all. A Date can hold
    // the first two, but the formatter refuses them as illegal arguments.
    for (double time : {-11676096000000.0, 920000000000000.0, std::nan("")}) {
        EXPECT_EQ(outcome([&] { return call(dates, "formatUTC", {dateClass->newDate(time)->toAtom()}); }), "");
        EXPECT_EQ(status(), "illegalArgumentError");
    }
    Atom months = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { months = call(dates, "getMonthNames", {str("full"), str("format")}); }).raised);
    EXPECT_EQ(outcome([&] { return get(months, "length"); }), "12");
    EXPECT_EQ(outcome([&] { return get(months, "0"); }), "janvier");
    // An unknown context name raises #2008 and is not merely noted in the status.
    const RaisedError badContext = raised([&] { call(dates, "getWeekdayNames", {str("full"), str("elsewhere")}); });
    EXPECT_NE(badContext.text.find("2008"), std::string::npos) << badContext.text;
}

} // namespace
} // namespace coreplayer::api
