#include "api/globalization/NumberFormatterObject.h"

#include <cmath>
#include <limits>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/globalization/NumberParser.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using globalization::LocaleStatus;

constexpr int32_t kNoIndex = std::numeric_limits<int32_t>::max();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

razuvez::Atom constructResult(razuvez::MethodEnv* env, uint32_t classId, razuvez::Atom a, razuvez::Atom b,
                              razuvez::Atom c, int32_t argc)
{
    razuvez::VmObject* resultClass = PlayerToplevel::from(env->toplevel())->apiClass(classId);
    razuvez::Atom argv[4] = {resultClass->toAtom(), a, b, c};
    return resultClass->construct(argc, argv);
}

} // namespace

void NumberFormatterObject::construct(NumberFormatterObject* self, razuvez::String* requestedLocaleIDName,
                                      uint32_t kind, razuvez::MethodEnv* env)
{
    requireArgument(requestedLocaleIDName, "requestedLocaleIDName", env);
    {
        const globalization::LocaleRecordPtr requested = requestedLocale(requestedLocaleIDName);
        self->m_record = requested ? Record::open(kind, requested.get(), self->status()) : nullptr;
    }
    requireConstructed(self->m_record.get(), env);
}

razuvez::String* NumberFormatterObject::readText(int32_t number, razuvez::MethodEnv* env)
{
    LocaleStatus status = globalization::kStatusNoError;
    const std::u16string text = m_record->text(number, status);
    return scriptString(env, std::u16string_view(text));
}

void NumberFormatterObject::writeText(int32_t number, razuvez::String* value, const char* name,
                                      razuvez::MethodEnv* env)
{
    requireArgument(value, name, env);
    const std::u16string text = utf16Of(value);
    m_record->setText(number, text, status());
}

razuvez::String* NumberFormatterObject::formatInt(NumberFormatterObject* self, int32_t value, razuvez::MethodEnv* env)
{
    return scriptString(env, self->m_record->format(int64_t(value), false, self->status()));
}

razuvez::String* NumberFormatterObject::formatUint(NumberFormatterObject* self, uint32_t value,
                                                   razuvez::MethodEnv* env)
{
    return scriptString(env, self->m_record->format(int64_t(value), false, self->status()));
}

razuvez::String* NumberFormatterObject::formatNumber(NumberFormatterObject* self, double value,
                                                     razuvez::MethodEnv* env)
{
    return scriptString(env, self->m_record->format(value, false, self->status()));
}

razuvez::String* NumberFormatterObject::formatImplementation(NumberFormatterObject* self, double value,
                                                             bool withCurrencySymbol, razuvez::MethodEnv* env)
{
    return scriptString(env, self->m_record->format(value, withCurrencySymbol, self->status()));
}

void NumberFormatterObject::setCurrency(NumberFormatterObject* self, razuvez::String* currencyISOCode,
                                        razuvez::String* currencySymbol, razuvez::MethodEnv* env)
{
    requireArgument(currencyISOCode, "currencyISOCode", env);
    requireArgument(currencySymbol, "currencySymbol", env);
    self->writeText(Record::kCurrencyIsoCode, currencyISOCode, "currencyISOCode", env);
    if (self->status() == globalization::kStatusNoError)
        self->writeText(Record::kCurrencySymbol, currencySymbol, "currencySymbol", env);
}

bool NumberFormatterObject::formattingWithCurrencySymbolIsSafe(NumberFormatterObject* self,
                                                               razuvez::String* requestedISOCode,
                                                               razuvez::MethodEnv* env)
{
    requireArgument(requestedISOCode, "requestedISOCode", env);
    LocaleStatus status = globalization::kStatusNoError;
    const bool same = self->m_record->text(Record::kCurrencyIsoCode, status) == utf16Of(requestedISOCode);
    self->status() = globalization::kStatusNoError;
    return same;
}

razuvez::Atom NumberFormatterObject::parse(NumberFormatterObject* self, razuvez::String* parseString,
                                           razuvez::MethodEnv* env)
{
    requireArgument(parseString, "parseString", env);
    LocaleStatus status = globalization::kStatusNoError;
    globalization::ParsedNumber parsed;
    {
        const std::u16string text = utf16Of(parseString);
        parsed = globalization::parseNumberText(*self->m_record, text, globalization::ParseMode::kSearch, status);
    }
    self->status() = status;
    if (globalization::isStatusError(status))
        parsed = {kNotANumber, kNoIndex, kNoIndex};
    return constructResult(env, classes::zephyl_globalization_NumberParseResult, env->core()->atomFromDouble(parsed.value),
                           razuvez::intAtom(parsed.startIndex), razuvez::intAtom(parsed.endIndex), 3);
}

double NumberFormatterObject::parseNumber(NumberFormatterObject* self, razuvez::String* parseString,
                                          razuvez::MethodEnv* env)
{
    requireArgument(parseString, "parseString", env);
    const std::u16string text = utf16Of(parseString);
    LocaleStatus& status = self->status();
    const globalization::ParsedNumber parsed =
        globalization::parseNumberText(*self->m_record, text, globalization::ParseMode::kStrict, status);
    if (globalization::isStatusError(status))
        return kNotANumber;
    if (parsed.startIndex != 0 || size_t(parsed.endIndex) != text.size()) {
        status = globalization::kStatusParseError;
        return kNotANumber;
    }
    return parsed.value;
}

razuvez::Atom NumberFormatterObject::parseCurrency(NumberFormatterObject* self, razuvez::String* value,
                                                   razuvez::MethodEnv* env)
{
    requireArgument(value, "value", env);
    LocaleStatus status = globalization::kStatusNoError;
    double amount = kNotANumber;
    razuvez::String* currency = nullptr;
    {
        const std::u16string text = utf16Of(value);
        const globalization::ParsedCurrency parsed = globalization::parseCurrencyText(*self->m_record, text, status);
        if (!globalization::isStatusError(status)) {
            amount = parsed.value;
            currency = scriptString(env, std::u16string_view(parsed.currency));
        }
    }
    self->status() = status;
    if (!currency)
        currency = env->core()->internCString("");
    return constructResult(env, classes::zephyl_globalization_CurrencyParseResult, env->core()->atomFromDouble(amount),
                           currency->toAtom(), razuvez::undefinedAtom, 2);
}

razuvez::String* NumberFormatterObject::lastOperationStatus(NumberFormatterObject* self, razuvez::MethodEnv* env)
{
    return self->statusText(env);
}

razuvez::String* NumberFormatterObject::requestedLocaleIDName(NumberFormatterObject* self, razuvez::MethodEnv* env)
{
    return serviceLocaleName(self->m_record->locales(), globalization::ServiceLocales::kRequested, env);
}

razuvez::String* NumberFormatterObject::actualLocaleIDName(NumberFormatterObject* self, razuvez::MethodEnv* env)
{
    return serviceLocaleName(self->m_record->locales(), globalization::ServiceLocales::kActual, env);
}

razuvez::VectorBaseObject* NumberFormatterObject::numberLocaleNames(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return availableLocaleNames(globalization::kNumberFormatKeyword, " NumberFormatter.getAvailableLocaleIDNames", env);
}

razuvez::VectorBaseObject* NumberFormatterObject::currencyLocaleNames(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return availableLocaleNames(globalization::kNumberFormatKeyword, " CurrencyFormatter.getAvailableLocaleIDNames",
                                env);
}

void NumberParseResultObject::store(double value, int32_t startIndex, int32_t endIndex)
{
    m_value = value;
    m_startIndex = startIndex;
    m_endIndex = endIndex;
}

void CurrencyParseResultObject::construct(CurrencyParseResultObject* self, double value, razuvez::String* symbol,
                                          razuvez::MethodEnv* env)
{
    requireArgument(symbol, "symbol", env);
    self->m_value = value;
    self->m_currency = utf16Of(symbol);
}

razuvez::String* CurrencyParseResultObject::currencyString(CurrencyParseResultObject* self, razuvez::MethodEnv* env)
{
    return scriptString(env, std::u16string_view(self->m_currency));
}

} // namespace coreplayer::api
