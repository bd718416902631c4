// The script halves of zephyl.globalization: the class initialisers that
// store the status, style and digit-set constants, and the constructors
// over their native halves.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/globalization/CollatorObject.h"
#include "api/globalization/DateTimeFormatterObject.h"
#include "api/globalization/LocaleIDObject.h"
#include "api/globalization/NumberFormatterObject.h"
#include "api/globalization/StringToolsObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Record = globalization::CollatorRecord;

// A string constant of a script class. Both pointers refer to text with static lifetime, so the
// tables can be constexpr and nothing here is owned or freed.
struct TextConstant {
    // Becomes a public property name on the class, so script code finds the constant by exactly
    // this spelling.
    const char* name;
    // Becomes the property's value. Where a native half tests for the same text with isConstant,
    // the two spellings have to be kept equal by hand, since no shared definition links them.
    const char* value;
};

// A numeric constant of a script class. It has its own type and initialiser because its value is
// stored as a number and not as an interned string.
struct DigitConstant {
    // Public property name, used in the same way as the name of a TextConstant.
    const char* name;
    // Code point of the set's digit zero. Unicode places the digits 1 to 9 directly after it, so
    // seven in ARABIC_INDIC is 0x660 + 7 = 0x667. The type must hold more than 16 bits, because
    // OSMANYA starts at 0x104A0, above 0xFFFF.
    uint32_t zero;
};

// Script compares lastOperationStatus with these values, so they have to agree with the texts that
// getter returns. A value cannot be worked out from its name by rule: PLATFORM_API_FAILED would
// give "platformApiFailed", but the text is "platformAPIFailed" with API in capitals. Take care to
// keep such exceptions when adding or editing a row.
constexpr TextConstant kStatusConstants[] = {
    {"NO_ERROR", "noError"},
    {"USING_FALLBACK_WARNING", "usingFallbackWarning"},
    {"USING_DEFAULT_WARNING", "usingDefaultWarning"},
    {"PARSE_ERROR", "parseError"},
    {"UNSUPPORTED_ERROR", "unsupportedError"},
    {"ERROR_CODE_UNKNOWN", "errorCodeUnknown"},
    {"PATTERN_SYNTAX_ERROR", "patternSyntaxError"},
    {"MEMORY_ALLOCATION_ERROR", "memoryAllocationError"},
    {"ILLEGAL_ARGUMENT_ERROR", "illegalArgumentError"},
    {"BUFFER_OVERFLOW_ERROR", "bufferOverflowError"},
    {"INVALID_ATTR_VALUE", "invalidAttrValue"},
    {"NUMBER_OVERFLOW_ERROR", "numberOverflowError"},
    {"INVALID_CHAR_FOUND", "invalidCharFound"},
    {"TRUNCATED_CHAR_FOUND", "truncatedCharFound"},
    {"INDEX_OUT_OF_BOUNDS_ERROR", "indexOutOfBoundsError"},
    {"PLATFORM_API_FAILED", "platformAPIFailed"},
    {"UNEXPECTED_TOKEN", "unexpectedToken"},
};
// CollatorObject::construct tests for these same two literals. If a value changed here alone,
// script would pass the class's own constant and still get an ArgumentError for initialMode.
constexpr TextConstant kCollatorModes[] = {{"SORTING", "sorting"}, {"MATCHING", "matching"}};
// Holds the same five texts as kStyles in DateTimeFormatterObject.cpp, which maps them to record
// codes. The order differs between the two tables, which does no harm because the lookup goes by
// text or code and never by position. A new style needs a row in both.
constexpr TextConstant kDateTimeStyles[] = {
    {"CUSTOM", "custom"}, {"LONG", "long"}, {"MEDIUM", "medium"}, {"SHORT", "short"}, {"NONE", "none"},
};
// getMonthNames and getWeekdayNames look for these texts. The two abbreviations yield the same
// list for months but different lists for weekdays, so both constants are needed.
constexpr TextConstant kDateTimeNameStyles[] = {
    {"FULL", "full"}, {"LONG_ABBREVIATION", "longAbbreviation"}, {"SHORT_ABBREVIATION", "shortAbbreviation"},
};
// Both name getters refuse a context other than these two, even where the choice has no effect on
// the list, as with weekday names and abbreviated months.
constexpr TextConstant kDateTimeNameContexts[] = {{"FORMAT", "format"}, {"STANDALONE", "standalone"}};
// Takes its text from the locale record's own constant, so the name script passes for the default
// locale cannot drift from the name the record defines. The table is constexpr, so kDefaultName
// has to be usable at compile time.
constexpr TextConstant kLocaleIdConstants[] = {{"DEFAULT", globalization::LocaleRecord::kDefaultName}};

// Script sees these as plain numbers and can hand them to the digitsType setters of the two number
// formatters, which are bound to kDigitsType below. Each entry is the first of ten consecutive
// code points, so a new row must give the zero of its script and not the start of the script's
// block: DEVANAGARI is 0x966, and its nine is 0x966 + 9 = 0x96F.
constexpr DigitConstant kDigitSets[] = {
    {"EUROPEAN", 0x30},      {"ARABIC_INDIC", 0x660}, {"EXTENDED_ARABIC_INDIC", 0x6F0}, {"NKO", 0x7C0},
    {"DEVANAGARI", 0x966},   {"BENGALI", 0x9E6},      {"GURMUKHI", 0xA66},              {"GUJARATI", 0xAE6},
    {"ORIYA", 0xB66},        {"TAMIL", 0xBE6},        {"TELUGU", 0xC66},                {"KANNADA", 0xCE6},
    {"MALAYALAM", 0xD66},    {"THAI", 0xE50},         {"LAO", 0xED0},                   {"TIBETAN", 0xF20},
    {"MYANMAR", 0x1040},     {"MYANMAR_SHAN", 0x1090}, {"KHMER", 0x17E0},               {"MONGOLIAN", 0x1810},
    {"LIMBU", 0x1946},       {"NEW_TAI_LUE", 0x19D0}, {"BALINESE", 0x1B50},             {"SUNDANESE", 0x1BB0},
    {"LEPCHA", 0x1C40},      {"OL_CHIKI", 0x1C50},    {"VAI", 0xA620},                  {"SAURASHTRA", 0xA8D0},
    {"KAYAH_LI", 0xA900},    {"CHAM", 0xAA50},        {"FULL_WIDTH", 0xFF10},           {"OSMANYA", 0x104A0},
};

// Class initialiser for a class made of string constants. The table is a template argument taken
// by reference, so each table gets a function of its own that fits a method entry without extra
// parameters. The reference also keeps the array's length in its type, which lets the range loop
// run without a count. Tables passed here need static storage, which the constexpr ones at
// namespace scope have.
template <const auto& Constants>
Atom textConstantsClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    // Built from this method's env before anything else, because the names, the core and the
    // property writes below all come through it.
    razuvez::CompiledFrame frame(env);
    // Here self is the class object, so the constants belong to the class and not to its
    // instances. Interning is what makes them usable as arguments, since the native halves compare
    // by identity. Traced for {"MATCHING", "matching"}: the class gets a public property MATCHING
    // that holds the interned "matching"; script passes it to the Collator constructor; isConstant
    // recognises the same string, and the mode becomes kMatching.
    for (const TextConstant& constant : Constants)
        frame.initProperty(frame.publicName(constant.name), self->toAtom(),
                           frame.core()->internCString(constant.value)->toAtom());
    // An initialiser has no result of its own, yet its signature calls for an Atom, so it hands
    // back undefined.
    return razuvez::undefinedAtom;
}

// Counterpart of textConstantsClassInit for numbers. It names its table directly instead of taking
// it as a template argument, as there is just one table of this kind.
Atom digitSetsClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The value goes in as an unsigned number atom, so EUROPEAN, 0x30, reads as 48 in script.
    // Nothing is interned because numbers are compared by value.
    for (const DigitConstant& constant : kDigitSets)
        frame.initProperty(frame.publicName(constant.name), self->toAtom(),
                           razuvez::VmCore::atomFromUint32(constant.zero));
    return razuvez::undefinedAtom;
}

// Constructor body of the script class LocaleID. Like the other instance initialisers here, it
// runs the base constructor, then fills the native half, then returns undefined; an error raised
// in either step leaves before the return.
Atom localeIdInstanceInit(LocaleIDObject* self, razuvez::String* name, razuvez::MethodEnv* env)
{
    // The base constructor takes no arguments, hence the empty list. It runs before the native
    // half is filled, in the order of a script constructor that calls super() first.
    constructSuper(env, self->toAtom(), {});
    // The name goes on as script gave it, null included; this function makes no check of its own.
    LocaleIDObject::construct(self, name, env);
    return razuvez::undefinedAtom;
}

// Takes a locale name and nothing else, as string tools have no mode or style to choose.
Atom stringToolsInstanceInit(StringToolsObject* self, razuvez::String* requestedLocaleIDName,
                             razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    // Filled after the base constructor, so an error raised here leaves an object whose base part
    // has already been constructed.
    StringToolsObject::construct(self, requestedLocaleIDName, env);
    return razuvez::undefinedAtom;
}

// Passes the locale name and the mode on in the order script gives them. The null checks are in
// CollatorObject::construct, which tests the locale name first, so with both null the error is
// about requestedLocaleIDName.
Atom collatorInstanceInit(CollatorObject* self, razuvez::String* requestedLocaleIDName, razuvez::String* initialMode,
                          razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    // This call stores the collator record that compare, equals and the option natives dereference
    // without a test, so it may not be skipped or put off until first use.
    CollatorObject::construct(self, requestedLocaleIDName, initialMode, env);
    return razuvez::undefinedAtom;
}


// Number and currency formatters share one native class and differ in the Kind they are opened
// with. Script passes a locale name alone, so Kind has to be fixed at compile time: the binding
// table instantiates this once with kNumber and once with kCurrency, and each instance is tied to
// the constructor of its own script class.
template <uint32_t Kind>
Atom numberFormatterInstanceInit(NumberFormatterObject* self, razuvez::String* requestedLocaleIDName,
                                 razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    // Kind comes from the binding and not from script, so a script cannot open a NumberFormatter
    // as a currency formatter or the other way round.
    NumberFormatterObject::construct(self, requestedLocaleIDName, Kind, env);
    return razuvez::undefinedAtom;
}

// The arguments arrive already converted to a double and two int32_t values, so there is no null
// to check for, unlike in the constructors that take strings.
Atom numberParseResultInstanceInit(NumberParseResultObject* self, double value, int32_t startIndex, int32_t endIndex,
                                   razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    // A plain store with no env passed along. It sets all three values together, which the value,
    // startIndex and endIndex getters bound below then read.
    self->store(value, startIndex, endIndex);
    return razuvez::undefinedAtom;
}

// Differs from the number result in carrying the currency text instead of two indices.
Atom currencyParseResultInstanceInit(CurrencyParseResultObject* self, double value, razuvez::String* symbol,
                                     razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    // The symbol is a string pointer and may be null, so the work goes through a construct call
    // that has env at hand, where the number result needs only store.
    CurrencyParseResultObject::construct(self, value, symbol, env);
    return razuvez::undefinedAtom;
}

// Body of the script method CurrencyFormatter.format. It calls the C++ implementation directly,
// without a script call to the private formatImplementation method, which the table binds to the
// same function. A change to that function therefore shows on both routes.
razuvez::String* currencyFormat(NumberFormatterObject* self, double value, bool withCurrencySymbol,
                                razuvez::MethodEnv* env)
{
    // withCurrencySymbol is passed on as it came. Whether formatting with the symbol is advisable
    // is a separate question, which script asks through formattingWithCurrencySymbolIsSafe.
    return NumberFormatterObject::formatImplementation(self, value, withCurrencySymbol, env);
}

// Constructor body of DateTimeFormatter. The two styles have the same type, so swapping them would
// compile without complaint; their order has to stay date first, then time, here and in construct.
Atom dateTimeFormatterInstanceInit(DateTimeFormatterObject* self, razuvez::String* requestedLocaleIDName,
                                   razuvez::String* dateStyle, razuvez::String* timeStyle, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    // Checks all three strings for null, then both styles, and only then opens the record. A bad
    // style is thus reported even when the locale could not be opened either.
    DateTimeFormatterObject::construct(self, requestedLocaleIDName, dateStyle, timeStyle, env);
    return razuvez::undefinedAtom;
}

// Body of the script method format, which reads the Date in local time. A null dateTime is left to
// formatImplementation, which checks it before reading the time.
razuvez::String* dateFormat(DateTimeFormatterObject* self, razuvez::DateObject* dateTime, razuvez::MethodEnv* env)
{
    // false selects the Date fields that start at kFullYear, the local ones.
    return DateTimeFormatterObject::formatImplementation(self, dateTime, false, env);
}

// Body of formatUTC, the twin of dateFormat. For an instant that is 00:30 on 2 May in a zone two
// hours ahead of UTC, dateFormat works with 00:30 on 2 May and this one with 22:30 on 1 May.
razuvez::String* dateFormatUtc(DateTimeFormatterObject* self, razuvez::DateObject* dateTime, razuvez::MethodEnv* env)
{
    // true selects the fields that start at kUtcFullYear, and the same flag goes on to the
    // record's format call.
    return DateTimeFormatterObject::formatImplementation(self, dateTime, true, env);
}

using Formatter = NumberFormatterObject;
using Dates = DateTimeFormatterObject;
using NumberRecord = globalization::NumberFormatRecord;

// Three lists: native methods, script bodies written in C++, and the native types behind script
// classes. Number and currency formatters share one native type, so an attribute such as
// kFractionalDigits is bound twice, under each class's method ids. Separators are the exception:
// the currency accessors must use kCurrencyDecimalSeparator and kCurrencyGroupingSeparator. Each
// class has a script, class and instance initialiser in the second list. Classes holding only
// constants use superOnlyInstanceInit and have no entry in the third. A new class with native
// state needs rows in the last two lists, plus one in the first per native method.
const ApiBindings kGlobalizationBindings{
    {
        native<&LocaleIDObject::getLanguage>(methods::zephyl_globalization_LocaleID_getLanguage),
        native<&LocaleIDObject::getRegion>(methods::zephyl_globalization_LocaleID_getRegion),
        native<&LocaleIDObject::getScript>(methods::zephyl_globalization_LocaleID_getScript),
        native<&LocaleIDObject::getVariant>(methods::zephyl_globalization_LocaleID_getVariant),
        native<&LocaleIDObject::name>(methods::zephyl_globalization_LocaleID_name_get),
        native<&LocaleIDObject::getKeysAndValues>(methods::zephyl_globalization_LocaleID_getKeysAndValues),
        native<&LocaleIDObject::isRightToLeft>(methods::zephyl_globalization_LocaleID_isRightToLeft),
        native<&LocaleIDObject::lastOperationStatus>(methods::zephyl_globalization_LocaleID_lastOperationStatus_get),
        native<&LocaleIDObject::determinePreferredLocales>(
            methods::zephyl_globalization_LocaleID_static_determinePreferredLocales),

        native<&StringToolsObject::toLowerCase>(methods::zephyl_globalization_StringTools_toLowerCase),
        native<&StringToolsObject::toUpperCase>(methods::zephyl_globalization_StringTools_toUpperCase),
        native<&StringToolsObject::lastOperationStatus>(
            methods::zephyl_globalization_StringTools_lastOperationStatus_get),
        native<&StringToolsObject::requestedLocaleIDName>(
            methods::zephyl_globalization_StringTools_requestedLocaleIDName_get),
        native<&StringToolsObject::actualLocaleIDName>(methods::zephyl_globalization_StringTools_actualLocaleIDName_get),
        native<&StringToolsObject::getAvailableLocaleIDNames>(
            methods::zephyl_globalization_StringTools_static_getAvailableLocaleIDNames),

        native<&CollatorObject::option<Record::kIgnoreCase>>(methods::zephyl_globalization_Collator_ignoreCase_get),
        native<&CollatorObject::setOption<Record::kIgnoreCase>>(methods::zephyl_globalization_Collator_ignoreCase_set),
        native<&CollatorObject::option<Record::kIgnoreDiacritics>>(
            methods::zephyl_globalization_Collator_ignoreDiacritics_get),
        native<&CollatorObject::setOption<Record::kIgnoreDiacritics>>(
            methods::zephyl_globalization_Collator_ignoreDiacritics_set),
        native<&CollatorObject::option<Record::kIgnoreKanaType>>(
            methods::zephyl_globalization_Collator_ignoreKanaType_get),
        native<&CollatorObject::setOption<Record::kIgnoreKanaType>>(
            methods::zephyl_globalization_Collator_ignoreKanaType_set),
        native<&CollatorObject::option<Record::kIgnoreSymbols>>(methods::zephyl_globalization_Collator_ignoreSymbols_get),
        native<&CollatorObject::setOption<Record::kIgnoreSymbols>>(
            methods::zephyl_globalization_Collator_ignoreSymbols_set),
        native<&CollatorObject::option<Record::kIgnoreCharacterWidth>>(
            methods::zephyl_globalization_Collator_ignoreCharacterWidth_get),
        native<&CollatorObject::setOption<Record::kIgnoreCharacterWidth>>(
            methods::zephyl_globalization_Collator_ignoreCharacterWidth_set),
        native<&CollatorObject::option<Record::kNumericComparison>>(
            methods::zephyl_globalization_Collator_numericComparison_get),
        native<&CollatorObject::setOption<Record::kNumericComparison>>(
            methods::zephyl_globalization_Collator_numericComparison_set),
        native<&CollatorObject::compare>(methods::zephyl_globalization_Collator_compare),
        native<&CollatorObject::equals>(methods::zephyl_globalization_Collator_equals),
        native<&CollatorObject::lastOperationStatus>(methods::zephyl_globalization_Collator_lastOperationStatus_get),
        native<&CollatorObject::requestedLocaleIDName>(
            methods::zephyl_globalization_Collator_requestedLocaleIDName_get),
        native<&CollatorObject::actualLocaleIDName>(methods::zephyl_globalization_Collator_actualLocaleIDName_get),
        native<&CollatorObject::getAvailableLocaleIDNames>(
            methods::zephyl_globalization_Collator_static_getAvailableLocaleIDNames),
        native<&NumberParseResultObject::value>(methods::zephyl_globalization_NumberParseResult_value_get),
        native<&NumberParseResultObject::startIndex>(methods::zephyl_globalization_NumberParseResult_startIndex_get),
        native<&NumberParseResultObject::endIndex>(methods::zephyl_globalization_NumberParseResult_endIndex_get),
        native<&CurrencyParseResultObject::value>(methods::zephyl_globalization_CurrencyParseResult_value_get),
        native<&CurrencyParseResultObject::currencyString>(
            methods::zephyl_globalization_CurrencyParseResult_currencyString_get),
        native<&Formatter::intAttribute<NumberRecord::kFractionalDigits>>(methods::zephyl_globalization_NumberFormatter_fractionalDigits_get),
        native<&Formatter::setIntAttribute<NumberRecord::kFractionalDigits>>(methods::zephyl_globalization_NumberFormatter_fractionalDigits_set),
        native<&Formatter::boolAttribute<NumberRecord::kUseGrouping>>(methods::zephyl_globalization_NumberFormatter_useGrouping_get),
        native<&Formatter::setBoolAttribute<NumberRecord::kUseGrouping>>(methods::zephyl_globalization_NumberFormatter_useGrouping_set),
        native<&Formatter::text<NumberRecord::kGroupingPattern>>(methods::zephyl_globalization_NumberFormatter_groupingPattern_get),
        native<&Formatter::setText<NumberRecord::kGroupingPattern>>(methods::zephyl_globalization_NumberFormatter_groupingPattern_set),
        native<&Formatter::uintAttribute<NumberRecord::kDigitsType>>(methods::zephyl_globalization_NumberFormatter_digitsType_get),
        native<&Formatter::setUintAttribute<NumberRecord::kDigitsType>>(methods::zephyl_globalization_NumberFormatter_digitsType_set),
        native<&Formatter::text<NumberRecord::kNegativeSymbol>>(methods::zephyl_globalization_NumberFormatter_negativeSymbol_get),
        native<&Formatter::setText<NumberRecord::kNegativeSymbol>>(methods::zephyl_globalization_NumberFormatter_negativeSymbol_set),
        native<&Formatter::boolAttribute<NumberRecord::kLeadingZero>>(methods::zephyl_globalization_NumberFormatter_leadingZero_get),
        native<&Formatter::setBoolAttribute<NumberRecord::kLeadingZero>>(methods::zephyl_globalization_NumberFormatter_leadingZero_set),
        native<&Formatter::boolAttribute<NumberRecord::kTrailingZeros>>(methods::zephyl_globalization_NumberFormatter_trailingZeros_get),
        native<&Formatter::setBoolAttribute<NumberRecord::kTrailingZeros>>(methods::zephyl_globalization_NumberFormatter_trailingZeros_set),
        native<&Formatter::text<NumberRecord::kDecimalSeparator>>(methods::zephyl_globalization_NumberFormatter_decimalSeparator_get),
        native<&Formatter::setText<NumberRecord::kDecimalSeparator>>(methods::zephyl_globalization_NumberFormatter_decimalSeparator_set),
        native<&Formatter::text<NumberRecord::kGroupingSeparator>>(methods::zephyl_globalization_NumberFormatter_groupingSeparator_get),
        native<&Formatter::setText<NumberRecord::kGroupingSeparator>>(methods::zephyl_globalization_NumberFormatter_groupingSeparator_set),
        native<&Formatter::uintAttribute<NumberRecord::kNegativeNumberFormat>>(methods::zephyl_globalization_NumberFormatter_negativeNumberFormat_get),
        native<&Formatter::setUintAttribute<NumberRecord::kNegativeNumberFormat>>(methods::zephyl_globalization_NumberFormatter_negativeNumberFormat_set),
        native<&Formatter::intAttribute<NumberRecord::kFractionalDigits>>(methods::zephyl_globalization_CurrencyFormatter_fractionalDigits_get),
        native<&Formatter::setIntAttribute<NumberRecord::kFractionalDigits>>(methods::zephyl_globalization_CurrencyFormatter_fractionalDigits_set),
        native<&Formatter::boolAttribute<NumberRecord::kUseGrouping>>(methods::zephyl_globalization_CurrencyFormatter_useGrouping_get),
        native<&Formatter::setBoolAttribute<NumberRecord::kUseGrouping>>(methods::zephyl_globalization_CurrencyFormatter_useGrouping_set),
        native<&Formatter::text<NumberRecord::kGroupingPattern>>(methods::zephyl_globalization_CurrencyFormatter_groupingPattern_get),
        native<&Formatter::setText<NumberRecord::kGroupingPattern>>(methods::zephyl_globalization_CurrencyFormatter_groupingPattern_set),
        native<&Formatter::uintAttribute<NumberRecord::kDigitsType>>(methods::zephyl_globalization_CurrencyFormatter_digitsType_get),
        native<&Formatter::setUintAttribute<NumberRecord::kDigitsType>>(methods::zephyl_globalization_CurrencyFormatter_digitsType_set),
        native<&Formatter::text<NumberRecord::kNegativeSymbol>>(methods::zephyl_globalization_CurrencyFormatter_negativeSymbol_get),
        native<&Formatter::setText<NumberRecord::kNegativeSymbol>>(methods::zephyl_globalization_CurrencyFormatter_negativeSymbol_set),
        native<&Formatter::boolAttribute<NumberRecord::kLeadingZero>>(methods::zephyl_globalization_CurrencyFormatter_leadingZero_get),
        native<&Formatter::setBoolAttribute<NumberRecord::kLeadingZero>>(methods::zephyl_globalization_CurrencyFormatter_leadingZero_set),
        native<&Formatter::boolAttribute<NumberRecord::kTrailingZeros>>(methods::zephyl_globalization_CurrencyFormatter_trailingZeros_get),
        native<&Formatter::setBoolAttribute<NumberRecord::kTrailingZeros>>(methods::zephyl_globalization_CurrencyFormatter_trailingZeros_set),
        native<&Formatter::text<NumberRecord::kCurrencyDecimalSeparator>>(methods::zephyl_globalization_CurrencyFormatter_decimalSeparator_get),
        native<&Formatter::setText<NumberRecord::kCurrencyDecimalSeparator>>(methods::zephyl_globalization_CurrencyFormatter_decimalSeparator_set),
        native<&Formatter::text<NumberRecord::kCurrencyGroupingSeparator>>(methods::zephyl_globalization_CurrencyFormatter_groupingSeparator_get),
        native<&Formatter::setText<NumberRecord::kCurrencyGroupingSeparator>>(methods::zephyl_globalization_CurrencyFormatter_groupingSeparator_set),
        native<&Formatter::uintAttribute<NumberRecord::kNegativeCurrencyFormat>>(methods::zephyl_globalization_CurrencyFormatter_negativeCurrencyFormat_get),
        native<&Formatter::setUintAttribute<NumberRecord::kNegativeCurrencyFormat>>(methods::zephyl_globalization_CurrencyFormatter_negativeCurrencyFormat_set),
        native<&Formatter::uintAttribute<NumberRecord::kPositiveCurrencyFormat>>(methods::zephyl_globalization_CurrencyFormatter_positiveCurrencyFormat_get),
        native<&Formatter::setUintAttribute<NumberRecord::kPositiveCurrencyFormat>>(methods::zephyl_globalization_CurrencyFormatter_positiveCurrencyFormat_set),
        native<&Formatter::lastOperationStatus>(methods::zephyl_globalization_NumberFormatter_lastOperationStatus_get),
        native<&Formatter::requestedLocaleIDName>(methods::zephyl_globalization_NumberFormatter_requestedLocaleIDName_get),
        native<&Formatter::actualLocaleIDName>(methods::zephyl_globalization_NumberFormatter_actualLocaleIDName_get),
        native<&Formatter::lastOperationStatus>(methods::zephyl_globalization_CurrencyFormatter_lastOperationStatus_get),
        native<&Formatter::requestedLocaleIDName>(methods::zephyl_globalization_CurrencyFormatter_requestedLocaleIDName_get),
        native<&Formatter::actualLocaleIDName>(methods::zephyl_globalization_CurrencyFormatter_actualLocaleIDName_get),
        native<&Formatter::numberLocaleNames>(methods::zephyl_globalization_NumberFormatter_static_getAvailableLocaleIDNames),
        native<&Formatter::currencyLocaleNames>(
            methods::zephyl_globalization_CurrencyFormatter_static_getAvailableLocaleIDNames),
        native<&Formatter::formatInt>(methods::zephyl_globalization_NumberFormatter_formatInt),
        native<&Formatter::formatUint>(methods::zephyl_globalization_NumberFormatter_formatUint),
        native<&Formatter::formatNumber>(methods::zephyl_globalization_NumberFormatter_formatNumber),
        native<&Formatter::parse>(methods::zephyl_globalization_NumberFormatter_parse),
        native<&Formatter::parseNumber>(methods::zephyl_globalization_NumberFormatter_parseNumber),
        native<&Formatter::text<NumberRecord::kCurrencyIsoCode>>(methods::zephyl_globalization_CurrencyFormatter_currencyISOCode_get),
        native<&Formatter::text<NumberRecord::kCurrencySymbol>>(methods::zephyl_globalization_CurrencyFormatter_currencySymbol_get),
        native<&Formatter::setCurrency>(methods::zephyl_globalization_CurrencyFormatter_setCurrency),
        native<&Formatter::formatImplementation>(methods::zephyl_globalization_CurrencyFormatter_private_formatImplementation),
        native<&Formatter::formattingWithCurrencySymbolIsSafe>(
            methods::zephyl_globalization_CurrencyFormatter_formattingWithCurrencySymbolIsSafe),
        native<&Formatter::parseCurrency>(methods::zephyl_globalization_CurrencyFormatter_parse),
        native<&Dates::setDateTimeStyles>(methods::zephyl_globalization_DateTimeFormatter_setDateTimeStyles),
        native<&Dates::getDateStyle>(methods::zephyl_globalization_DateTimeFormatter_getDateStyle),
        native<&Dates::getTimeStyle>(methods::zephyl_globalization_DateTimeFormatter_getTimeStyle),
        native<&Dates::formatImplementation>(methods::zephyl_globalization_DateTimeFormatter_private_formatImplementation),
        native<&Dates::getMonthNames>(methods::zephyl_globalization_DateTimeFormatter_getMonthNames),
        native<&Dates::getWeekdayNames>(methods::zephyl_globalization_DateTimeFormatter_getWeekdayNames),
        native<&Dates::getFirstWeekday>(methods::zephyl_globalization_DateTimeFormatter_getFirstWeekday),
        native<&Dates::getDateTimePattern>(methods::zephyl_globalization_DateTimeFormatter_getDateTimePattern),
        native<&Dates::setDateTimePattern>(methods::zephyl_globalization_DateTimeFormatter_setDateTimePattern),
        native<&Dates::lastOperationStatus>(methods::zephyl_globalization_DateTimeFormatter_lastOperationStatus_get),
        native<&Dates::requestedLocaleIDName>(methods::zephyl_globalization_DateTimeFormatter_requestedLocaleIDName_get),
        native<&Dates::actualLocaleIDName>(methods::zephyl_globalization_DateTimeFormatter_actualLocaleIDName_get),
        native<&Dates::getAvailableLocaleIDNames>(
            methods::zephyl_globalization_DateTimeFormatter_static_getAvailableLocaleIDNames),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_globalization_LastOperationStatus>>(
            methods::LastOperationStatus_as_init),
        compiled<&textConstantsClassInit<kStatusConstants>>(methods::zephyl_globalization_LastOperationStatus_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_globalization_LastOperationStatus_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_CollatorMode>>(methods::CollatorMode_as_init),
        compiled<&textConstantsClassInit<kCollatorModes>>(methods::zephyl_globalization_CollatorMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_globalization_CollatorMode_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_DateTimeStyle>>(methods::DateTimeStyle_as_init),
        compiled<&textConstantsClassInit<kDateTimeStyles>>(methods::zephyl_globalization_DateTimeStyle_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_globalization_DateTimeStyle_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_DateTimeNameStyle>>(
            methods::DateTimeNameStyle_as_init),
        compiled<&textConstantsClassInit<kDateTimeNameStyles>>(methods::zephyl_globalization_DateTimeNameStyle_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_globalization_DateTimeNameStyle_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_DateTimeNameContext>>(
            methods::DateTimeNameContext_as_init),
        compiled<&textConstantsClassInit<kDateTimeNameContexts>>(
            methods::zephyl_globalization_DateTimeNameContext_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_globalization_DateTimeNameContext_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_NationalDigitsType>>(
            methods::NationalDigitsType_as_init),
        compiled<&digitSetsClassInit>(methods::zephyl_globalization_NationalDigitsType_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_globalization_NationalDigitsType_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_LocaleID>>(methods::LocaleID_as_init),
        compiled<&textConstantsClassInit<kLocaleIdConstants>>(methods::zephyl_globalization_LocaleID_cinit),
        compiled<&localeIdInstanceInit>(methods::zephyl_globalization_LocaleID_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_StringTools>>(methods::StringTools_as_init),
        compiled<&emptyClassInit>(methods::zephyl_globalization_StringTools_cinit),
        compiled<&stringToolsInstanceInit>(methods::zephyl_globalization_StringTools_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_Collator>>(methods::Collator_as_init),
        compiled<&emptyClassInit>(methods::zephyl_globalization_Collator_cinit),
        compiled<&collatorInstanceInit>(methods::zephyl_globalization_Collator_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_NumberParseResult>>(methods::NumberParseResult_as_init),
        compiled<&emptyClassInit>(methods::zephyl_globalization_NumberParseResult_cinit),
        compiled<&numberParseResultInstanceInit>(methods::zephyl_globalization_NumberParseResult_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_CurrencyParseResult>>(
            methods::CurrencyParseResult_as_init),
        compiled<&emptyClassInit>(methods::zephyl_globalization_CurrencyParseResult_cinit),
        compiled<&currencyParseResultInstanceInit>(methods::zephyl_globalization_CurrencyParseResult_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_NumberFormatter>>(methods::NumberFormatter_as_init),
        compiled<&emptyClassInit>(methods::zephyl_globalization_NumberFormatter_cinit),
        compiled<&numberFormatterInstanceInit<NumberRecord::kNumber>>(methods::zephyl_globalization_NumberFormatter_iinit),
        compiled<&classesScriptInit<classes::zephyl_globalization_CurrencyFormatter>>(
            methods::CurrencyFormatter_as_init),
        compiled<&emptyClassInit>(methods::zephyl_globalization_CurrencyFormatter_cinit),
        compiled<&numberFormatterInstanceInit<NumberRecord::kCurrency>>(
            methods::zephyl_globalization_CurrencyFormatter_iinit),
        compiled<&currencyFormat>(methods::zephyl_globalization_CurrencyFormatter_format),
        compiled<&classesScriptInit<classes::zephyl_globalization_DateTimeFormatter>>(
            methods::DateTimeFormatter_as_init),
        compiled<&emptyClassInit>(methods::zephyl_globalization_DateTimeFormatter_cinit),
        compiled<&dateTimeFormatterInstanceInit>(methods::zephyl_globalization_DateTimeFormatter_iinit),
        compiled<&dateFormat>(methods::zephyl_globalization_DateTimeFormatter_format),
        compiled<&dateFormatUtc>(methods::zephyl_globalization_DateTimeFormatter_formatUTC),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&createInstanceOf<LocaleIDObject>>, razuvez::ClassClosure,
                                       LocaleIDObject>(classes::zephyl_globalization_LocaleID),
        razuvez::builtin::classBinding<&createClassWithInstances<&createInstanceOf<StringToolsObject>>,
                                       razuvez::ClassClosure, StringToolsObject>(classes::zephyl_globalization_StringTools),
        razuvez::builtin::classBinding<&createClassWithInstances<&createInstanceOf<CollatorObject>>,
                                       razuvez::ClassClosure, CollatorObject>(classes::zephyl_globalization_Collator),
        razuvez::builtin::classBinding<&createClassWithInstances<&createInstanceOf<NumberFormatterObject>>,
                                       razuvez::ClassClosure, NumberFormatterObject>(
            classes::zephyl_globalization_NumberFormatter),
        razuvez::builtin::classBinding<&createClassWithInstances<&createInstanceOf<NumberFormatterObject>>,
                                       razuvez::ClassClosure, NumberFormatterObject>(
            classes::zephyl_globalization_CurrencyFormatter),
        razuvez::builtin::classBinding<&createClassWithInstances<&createInstanceOf<NumberParseResultObject>>,
                                       razuvez::ClassClosure, NumberParseResultObject>(
            classes::zephyl_globalization_NumberParseResult),
        razuvez::builtin::classBinding<&createClassWithInstances<&createInstanceOf<CurrencyParseResultObject>>,
                                       razuvez::ClassClosure, CurrencyParseResultObject>(
            classes::zephyl_globalization_CurrencyParseResult),
        razuvez::builtin::classBinding<&createClassWithInstances<&createInstanceOf<DateTimeFormatterObject>>,
                                       razuvez::ClassClosure, DateTimeFormatterObject>(
            classes::zephyl_globalization_DateTimeFormatter),
    }};

} // namespace

} // namespace coreplayer::api
