#pragma once

// The native part of a script NumberFormatter or CurrencyFormatter: its
// number format record and the status of its last operation. Each property
// of the two classes is one attribute or text of the record.

#include <memory>

#include "api/globalization/GlobalizationSupport.h"
#include "player/globalization/NumberFormatRecord.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer::api {

class NumberFormatterObject final : public GlobalizationObject {
public:
    using Record = globalization::NumberFormatRecord;
    using GlobalizationObject::GlobalizationObject;

    static void construct(NumberFormatterObject* self, razuvez::String* requestedLocaleIDName, uint32_t kind,
                          razuvez::MethodEnv* env);

    // ---- Natives ----
    template <int32_t Attribute>
    static int32_t intAttribute(NumberFormatterObject* self, razuvez::MethodEnv*)
    {
        globalization::LocaleStatus status = globalization::kStatusNoError;
        return self->m_record->attribute(Attribute, status);
    }
    template <int32_t Attribute>
    static void setIntAttribute(NumberFormatterObject* self, int32_t value, razuvez::MethodEnv*)
    {
        self->m_record->setAttribute(Attribute, value, self->status());
    }
    template <int32_t Attribute>
    static uint32_t uintAttribute(NumberFormatterObject* self, razuvez::MethodEnv* env)
    {
        return uint32_t(intAttribute<Attribute>(self, env));
    }
    template <int32_t Attribute>
    static void setUintAttribute(NumberFormatterObject* self, uint32_t value, razuvez::MethodEnv* env)
    {
        setIntAttribute<Attribute>(self, int32_t(value), env);
    }
    template <int32_t Attribute>
    static bool boolAttribute(NumberFormatterObject* self, razuvez::MethodEnv* env)
    {
        return intAttribute<Attribute>(self, env) != 0;
    }
    template <int32_t Attribute>
    static void setBoolAttribute(NumberFormatterObject* self, bool value, razuvez::MethodEnv* env)
    {
        setIntAttribute<Attribute>(self, value ? 1 : 0, env);
    }
    template <int32_t Text>
    static razuvez::String* text(NumberFormatterObject* self, razuvez::MethodEnv* env)
    {
        return self->readText(Text, env);
    }
    template <int32_t Text>
    static void setText(NumberFormatterObject* self, razuvez::String* value, razuvez::MethodEnv* env)
    {
        self->writeText(Text, value, "value", env);
    }

    static razuvez::String* formatInt(NumberFormatterObject* self, int32_t value, razuvez::MethodEnv* env);
    static razuvez::String* formatUint(NumberFormatterObject* self, uint32_t value, razuvez::MethodEnv* env);
    static razuvez::String* formatNumber(NumberFormatterObject* self, double value, razuvez::MethodEnv* env);
    static razuvez::String* formatImplementation(NumberFormatterObject* self, double value, bool withCurrencySymbol,
                                                 razuvez::MethodEnv* env);
    static void setCurrency(NumberFormatterObject* self, razuvez::String* currencyISOCode,
                            razuvez::String* currencySymbol, razuvez::MethodEnv* env);
    static bool formattingWithCurrencySymbolIsSafe(NumberFormatterObject* self, razuvez::String* requestedISOCode,
                                                   razuvez::MethodEnv* env);
    static razuvez::Atom parse(NumberFormatterObject* self, razuvez::String* parseString, razuvez::MethodEnv* env);
    static double parseNumber(NumberFormatterObject* self, razuvez::String* parseString, razuvez::MethodEnv* env);
    static razuvez::Atom parseCurrency(NumberFormatterObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* lastOperationStatus(NumberFormatterObject* self, razuvez::MethodEnv* env);
    static razuvez::String* requestedLocaleIDName(NumberFormatterObject* self, razuvez::MethodEnv* env);
    static razuvez::String* actualLocaleIDName(NumberFormatterObject* self, razuvez::MethodEnv* env);
    static razuvez::VectorBaseObject* numberLocaleNames(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static razuvez::VectorBaseObject* currencyLocaleNames(razuvez::ClassClosure* self, razuvez::MethodEnv* env);

private:
    razuvez::String* readText(int32_t number, razuvez::MethodEnv* env);
    void writeText(int32_t number, razuvez::String* value, const char* name, razuvez::MethodEnv* env);

    std::unique_ptr<Record> m_record;
};

// The native part of a script NumberParseResult: the value and where it stood.
class NumberParseResultObject final : public razuvez::VmObject {
public:
    using razuvez::VmObject::VmObject;

    void store(double value, int32_t startIndex, int32_t endIndex);
    static double value(NumberParseResultObject* self, razuvez::MethodEnv*) { return self->m_value; }
    static int32_t startIndex(NumberParseResultObject* self, razuvez::MethodEnv*) { return self->m_startIndex; }
    static int32_t endIndex(NumberParseResultObject* self, razuvez::MethodEnv*) { return self->m_endIndex; }

private:
    double m_value = 0;
    int32_t m_startIndex = 0;
    int32_t m_endIndex = 0;
};

// The native part of a script CurrencyParseResult: the value and a copy of the currency text.
class CurrencyParseResultObject final : public razuvez::VmObject {
public:
    using razuvez::VmObject::VmObject;

    // TypeError 2007 for a null symbol.
    static void construct(CurrencyParseResultObject* self, double value, razuvez::String* symbol,
                          razuvez::MethodEnv* env);
    static double value(CurrencyParseResultObject* self, razuvez::MethodEnv*) { return self->m_value; }
    static razuvez::String* currencyString(CurrencyParseResultObject* self, razuvez::MethodEnv* env);

private:
    double m_value = 0;
    std::u16string m_currency;
};

} // namespace coreplayer::api
