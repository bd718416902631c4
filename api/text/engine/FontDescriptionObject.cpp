/*
 * Creates and traces the script font description, guards its name and lock, and answers the two
 * static compatibility questions. The setters call checkUnlocked before they look at the value.
 * The compatibility calls validate the style texts, then pass the name and two flags to the font
 * resolver, without needing any description object.
 */
#include "api/text/engine/FontDescriptionObject.h"

#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/EngineFontResolver.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrDescriptionLocked = 2185;

// Both are checked, null first, before either text is matched.
void checkStyleTexts(razuvez::String* weight, razuvez::String* posture, razuvez::MethodEnv* env)
{
    // With an unknown weight and a null posture, the error is therefore the one for the null
    // posture.
    requireArgument(weight, kFontWeight.property, env);
    requireArgument(posture, kFontPosture.property, env);
    engineCodeOf(weight, kFontWeight, env);
    engineCodeOf(posture, kFontPosture, env);
}

} // namespace

FontDescriptionObject::FontDescriptionObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

// The name is a counted reference, so its slot is released when the object goes.
FontDescriptionObject::~FontDescriptionObject() { TVgc::GC::clearRCSlot(&m_fontName); }

razuvez::VmObject* FontDescriptionObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes are what the class's traits need beyond the native object, so a script
    // subclass with more slots gets room for them.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        FontDescriptionObject(table, classObject->prototype());
}

bool FontDescriptionObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    // Any further collected field has to be marked here as well.
    gc->markReference(m_fontName);
    return false;
}

void FontDescriptionObject::checkUnlocked(razuvez::MethodEnv* env) const
{
    if (m_locked)
        env->toplevel()->throwIllegalOperationError(kErrDescriptionLocked);
}

razuvez::String* FontDescriptionObject::getFontName(FontDescriptionObject* self, razuvez::MethodEnv*)
{
    return self->m_fontName;
}

void FontDescriptionObject::setFontName(FontDescriptionObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    // The lock comes first: null given to a locked description raises the lock error, not the null
    // one.
    self->checkUnlocked(env);
    requireArgument(value, "fontName", env);
    // A plain assignment would bypass the reference count and the collector's barrier.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_fontName, value);
}

bool FontDescriptionObject::getLocked(FontDescriptionObject* self, razuvez::MethodEnv*) { return self->m_locked; }

// Setting false on an unlocked description changes nothing. Once it is locked, any assignment
// raises, even setting true again.
void FontDescriptionObject::setLocked(FontDescriptionObject* self, bool value, razuvez::MethodEnv* env)
{
    self->checkUnlocked(env);
    self->m_locked = value;
}

bool FontDescriptionObject::isFontCompatible(razuvez::VmObject*, razuvez::String* fontName,
                                             razuvez::String* fontWeight, razuvez::String* fontPosture,
                                             razuvez::MethodEnv* env)
{
    // A missing or empty name answers false before the styles are looked at, so a bad weight goes
    // unreported in that case.
    if (!fontName || fontName->length() == 0)
        return false;
    checkStyleTexts(fontWeight, fontPosture, env);
    // The weight is now known to be "normal" or "bold", so anything but "bold" means normal;
    // posture works likewise.
    return hasEmbeddedEngineFont(fontName, isEngineName(fontWeight, "bold", env),
                                 isEngineName(fontPosture, "italic", env), env);
}

bool FontDescriptionObject::isDeviceFontCompatible(razuvez::VmObject*, razuvez::String* fontName,
                                                   razuvez::String* fontWeight, razuvez::String* fontPosture,
                                                   razuvez::MethodEnv* env)
{
    // Unlike isFontCompatible, a null name raises here, and an empty one still goes on to the
    // lookup.
    requireArgument(fontName, "fontName", env);
    checkStyleTexts(fontWeight, fontPosture, env);
    return findDeviceEngineFont(fontName, isEngineName(fontWeight, "bold", env),
                                isEngineName(fontPosture, "italic", env), env) != nullptr;
}

} // namespace coreplayer::api
