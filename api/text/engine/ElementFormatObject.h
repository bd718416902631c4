#pragma once

// The native part of a script ElementFormat: how a run of text looks. Its
// texts are held as the codes the line layout reads. Once locked, by
// script or by being given to a content element, it never changes again.

#include <cstddef>
#include <cstdint>

#include "api/text/engine/EngineNames.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace fontengine {
struct LanguageRecord;
}

namespace coreplayer::api {

class FontDescriptionObject;

class ElementFormatObject final : public razuvez::VmObject {
public:
    ElementFormatObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ElementFormatObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    bool locked() const { return m_locked; }
    void lock() { m_locked = true; }
    FontDescriptionObject* fontDescription() const { return m_fontDescription; }
    // Made from the locale on first use and kept; "en" when the locale
    // names no language the engine reads.
    const fontengine::LanguageRecord* engineLanguage();

    // ---- Natives -------------------------------------------------------------------

    template <int32_t ElementFormatObject::*Field, const EngineNameProperty& Property>
    static razuvez::String* getName(ElementFormatObject* self, razuvez::MethodEnv* env)
    {
        return engineNameOf(self->*Field, Property, env);
    }
    template <int32_t ElementFormatObject::*Field, const EngineNameProperty& Property>
    static void setName(ElementFormatObject* self, razuvez::String* value, razuvez::MethodEnv* env)
    {
        self->checkUnlocked(env);
        self->*Field = engineCodeOf(value, Property, env);
    }
    template <double ElementFormatObject::*Field>
    static double getNumber(ElementFormatObject* self, razuvez::MethodEnv*)
    {
        return self->*Field;
    }
    static void setAlpha(ElementFormatObject* self, double value, razuvez::MethodEnv* env);
    static void setBaselineShift(ElementFormatObject* self, double value, razuvez::MethodEnv* env);
    static void setFontSize(ElementFormatObject* self, double value, razuvez::MethodEnv* env);
    static void setTrackingLeft(ElementFormatObject* self, double value, razuvez::MethodEnv* env);
    static void setTrackingRight(ElementFormatObject* self, double value, razuvez::MethodEnv* env);
    static uint32_t getColor(ElementFormatObject* self, razuvez::MethodEnv* env);
    static void setColor(ElementFormatObject* self, uint32_t value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getFontDescription(ElementFormatObject* self, razuvez::MethodEnv* env);
    static void setFontDescription(ElementFormatObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);
    static razuvez::String* getLocale(ElementFormatObject* self, razuvez::MethodEnv* env);
    static void setLocale(ElementFormatObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static bool getLocked(ElementFormatObject* self, razuvez::MethodEnv* env);
    static void setLocked(ElementFormatObject* self, bool value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getFontMetrics(ElementFormatObject* self, razuvez::MethodEnv* env);

    int32_t m_alignmentBaseline = 6;
    double m_alpha = 1;
    double m_baselineShift = 0;
    uint32_t m_color = 0;
    int32_t m_dominantBaseline = 3;
    double m_fontSize = 12;
    double m_trackingRight = 0;
    double m_trackingLeft = 0;
    int32_t m_typographicCase = 0;
    int32_t m_breakOpportunity = 0;
    int32_t m_digitCase = 0;
    int32_t m_digitWidth = 0;
    int32_t m_ligatureLevel = 3;
    int32_t m_kerning = 1;
    int32_t m_textRotation = 4;

private:
    // IllegalOperationError 2184 once locked.
    void checkUnlocked(razuvez::MethodEnv* env) const;

    FontDescriptionObject* m_fontDescription = nullptr;
    razuvez::String* m_locale = nullptr;
    const fontengine::LanguageRecord* m_engineLanguage = nullptr;
    bool m_locked = false;
};

} // namespace coreplayer::api
