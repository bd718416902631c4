#include "api/text/engine/ElementFormatObject.h"

#include <algorithm>
#include <cmath>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/EngineFontResolver.h"
#include "api/text/engine/FontDescriptionObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrFormatLocked = 2184;
constexpr const char* kDefaultLocale = "en";

double zeroForNaN(double value) { return std::isnan(value) ? 0 : value; }

razuvez::Atom newInstance(razuvez::MethodEnv* env, uint32_t classId, std::initializer_list<razuvez::Atom> arguments)
{
    razuvez::VmObject* classObject = PlayerToplevel::from(env->toplevel())->apiClass(classId);
    razuvez::Atom argv[12] = {classObject->toAtom()};
    int32_t argc = 0;
    for (razuvez::Atom argument : arguments)
        argv[++argc] = argument;
    return classObject->construct(argc, argv);
}

} // namespace

ElementFormatObject::ElementFormatObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

ElementFormatObject::~ElementFormatObject()
{
    TVgc::GC::clearRCSlot(&m_fontDescription);
    TVgc::GC::clearRCSlot(&m_locale);
}

razuvez::VmObject* ElementFormatObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ElementFormatObject(table, classObject->prototype());
}

bool ElementFormatObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_fontDescription);
    gc->markReference(m_locale);
    return false;
}

void ElementFormatObject::checkUnlocked(razuvez::MethodEnv* env) const
{
    if (m_locked)
        env->toplevel()->throwIllegalOperationError(kErrFormatLocked);
}

const fontengine::LanguageRecord* ElementFormatObject::engineLanguage()
{
    if (m_engineLanguage)
        return m_engineLanguage;
    if (m_locale && m_locale->length() > 0) {
        razuvez::StringUtf8View locale(m_locale);
        m_engineLanguage = fontengine::parseLanguageTag(locale.c_str(), int32_t(locale.length()));
    }
    if (!m_engineLanguage)
        m_engineLanguage = fontengine::parseLanguageTag(kDefaultLocale, 2);
    return m_engineLanguage;
}

void ElementFormatObject::setAlpha(ElementFormatObject* self, double value, razuvez::MethodEnv* env)
{
    self->checkUnlocked(env);
    self->m_alpha = std::clamp(zeroForNaN(value), 0.0, 1.0);
}

void ElementFormatObject::setBaselineShift(ElementFormatObject* self, double value, razuvez::MethodEnv* env)
{
    self->checkUnlocked(env);
    self->m_baselineShift = value;
}

void ElementFormatObject::setFontSize(ElementFormatObject* self, double value, razuvez::MethodEnv* env)
{
    self->checkUnlocked(env);
    value = zeroForNaN(value);
    if (value < 0)
        throwInvalidParameter(env);
    self->m_fontSize = value;
}

void ElementFormatObject::setTrackingLeft(ElementFormatObject* self, double value, razuvez::MethodEnv* env)
{
    self->checkUnlocked(env);
    self->m_trackingLeft = zeroForNaN(value);
}

void ElementFormatObject::setTrackingRight(ElementFormatObject* self, double value, razuvez::MethodEnv* env)
{
    self->checkUnlocked(env);
    self->m_trackingRight = zeroForNaN(value);
}

uint32_t ElementFormatObject::getColor(ElementFormatObject* self, razuvez::MethodEnv*) { return self->m_color; }

void ElementFormatObject::setColor(ElementFormatObject* self, uint32_t value, razuvez::MethodEnv* env)
{
    self->checkUnlocked(env);
    self->m_color = value;
}

razuvez::VmObject* ElementFormatObject::getFontDescription(ElementFormatObject* self, razuvez::MethodEnv*)
{
    return self->m_fontDescription;
}

void ElementFormatObject::setFontDescription(ElementFormatObject* self, razuvez::VmObject* value,
                                             razuvez::MethodEnv* env)
{
    self->checkUnlocked(env);
    requireArgument(value, "fontDescription", env);
    auto* description = static_cast<FontDescriptionObject*>(value);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_fontDescription, description);
    description->lock();
}

razuvez::String* ElementFormatObject::getLocale(ElementFormatObject* self, razuvez::MethodEnv*)
{
    return self->m_locale;
}

void ElementFormatObject::setLocale(ElementFormatObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->checkUnlocked(env);
    requireArgument(value, "locale", env);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_locale, value);
}

bool ElementFormatObject::getLocked(ElementFormatObject* self, razuvez::MethodEnv*) { return self->m_locked; }

void ElementFormatObject::setLocked(ElementFormatObject* self, bool value, razuvez::MethodEnv* env)
{
    self->checkUnlocked(env);
    self->m_locked = value;
}

razuvez::VmObject* ElementFormatObject::getFontMetrics(ElementFormatObject* self, razuvez::MethodEnv* env)
{
    const EngineFontMetrics m = readEngineFontMetrics(self->m_fontDescription, env);
    const double s = self->m_fontSize;
    const double u = m.unitsPerEm;
    razuvez::VmCore* core = env->core();
    const auto number = [core](double value) { return core->atomFromDouble(value); };
    const razuvez::Atom emBox =
        newInstance(env, classes::zephyl_geom_Rectangle,
                    {number(s * m.emLeft / u), number(-s * m.emTop / u), number(s * (m.emRight - m.emLeft) / u),
                     number(s * (m.emTop - m.emBottom) / u)});
    const razuvez::Atom metrics = newInstance(
        env, classes::zephyl_text_engine_FontMetrics,
        {emBox, number(-s * m.strikeoutPosition / u), number(s * m.strikeoutSize / u),
         number(-s * m.underlinePosition / u), number(s * m.underlineThickness / u), number(m.subscript[3] / u),
         number(m.subscript[1] / u), number(-m.superscript[3] / u), number(m.superscript[1] / u),
         number(s * m.lineGap / u)});
    return razuvez::atomObject(metrics);
}

} // namespace coreplayer::api
