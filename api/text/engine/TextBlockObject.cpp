#include "api/text/engine/TextBlockObject.h"

#include <span>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/ContentElementObject.h"
#include "api/text/engine/EngineNames.h"
#include "api/text/engine/FontDescriptionObject.h"
#include "api/text/engine/TextJustifierObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

// The block's zero baseline has no "useDominantBaseline", its rotation no "auto".
constexpr EngineNameProperty kBaselineZero{"baselineZero", std::span(kBaselineNames, 6)};
constexpr EngineNameProperty kLineRotation{"lineRotation", std::span(kRotationNames, 4)};

TabStopObject* tabStopAt(razuvez::ObjectVectorObject* stops, uint32_t index)
{
    const razuvez::Atom entry = stops->getByIndex(index);
    return razuvez::isObjectAtom(entry) ? static_cast<TabStopObject*>(razuvez::atomObject(entry)) : nullptr;
}

// Positions start at 0 and never go back.
bool areTabStopsOrdered(razuvez::ObjectVectorObject* stops)
{
    double largest = 0;
    for (uint32_t i = 0; i < stops->getLength(); ++i) {
        TabStopObject* stop = tabStopAt(stops, i);
        if (!stop || !(stop->m_position >= largest))
            return false;
        largest = stop->m_position;
    }
    return true;
}

} // namespace

TextBlockObject::TextBlockObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : ContentOwner(dispatchTable, delegate)
{
}

TextBlockObject::~TextBlockObject()
{
    TVgc::GC::clearRCSlot(&m_baselineFontDescription);
    TVgc::GC::clearRCSlot(&m_content);
    TVgc::GC::clearRCSlot(&m_textJustifier);
    TVgc::GC::clearRCSlot(&m_tabStops);
    TVgc::GC::clearRCSlot(&m_textLineCreationResult);
    razuvez::clearAtomSlot(&m_userData);
}

razuvez::VmObject* TextBlockObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        TextBlockObject(table, classObject->prototype());
}

bool TextBlockObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_baselineFontDescription);
    gc->markReference(m_content);
    gc->markReference(m_textJustifier);
    gc->markReference(m_tabStops);
    gc->markReference(m_textLineCreationResult);
    gc->markAtom(m_userData);
    return false;
}

void TextBlockObject::invalidateCharRange(int32_t, int32_t) { invalidateLines(true); }

void TextBlockObject::invalidateFrom(int32_t) { invalidateLines(true); }

void TextBlockObject::invalidateAllLines() { invalidateLines(true); }

void TextBlockObject::invalidateLines(bool bySetter)
{
    if (!bySetter)
        return;
    m_paragraphState = 0;
    TVgc::GC::writeBarrierRC(gc(), this, &m_textLineCreationResult, static_cast<razuvez::String*>(nullptr));
}

// ---- Natives -----------------------------------------------------------------------

razuvez::Atom TextBlockObject::getUserData(TextBlockObject* self, razuvez::MethodEnv*) { return self->m_userData; }

void TextBlockObject::setUserData(TextBlockObject* self, razuvez::Atom value, razuvez::MethodEnv*)
{
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(self), self, &self->m_userData, value);
}

bool TextBlockObject::getApplyNonLinearFontScaling(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_applyNonLinearFontScaling;
}

void TextBlockObject::setApplyNonLinearFontScaling(TextBlockObject* self, bool value, razuvez::MethodEnv*)
{
    self->m_applyNonLinearFontScaling = value;
}

razuvez::VmObject* TextBlockObject::getBaselineFontDescription(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_baselineFontDescription;
}

void TextBlockObject::setBaselineFontDescription(TextBlockObject* self, razuvez::VmObject* value,
                                                 razuvez::MethodEnv*)
{
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_baselineFontDescription,
                             static_cast<FontDescriptionObject*>(value));
}

double TextBlockObject::getBaselineFontSize(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_baselineFontSize;
}

void TextBlockObject::setBaselineFontSize(TextBlockObject* self, double value, razuvez::MethodEnv* env)
{
    if (value < 0)
        throwInvalidParameter(env);
    self->m_baselineFontSize = value;
}

razuvez::String* TextBlockObject::getBaselineZero(TextBlockObject* self, razuvez::MethodEnv* env)
{
    return engineNameOf(self->m_baselineZero, kBaselineZero, env);
}

void TextBlockObject::setBaselineZero(TextBlockObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->m_baselineZero = engineCodeOf(value, kBaselineZero, env);
}

razuvez::VmObject* TextBlockObject::getContent(TextBlockObject* self, razuvez::MethodEnv*) { return self->m_content; }

void TextBlockObject::setContent(TextBlockObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env)
{
    auto* element = static_cast<ContentElementObject*>(value);
    if (element && (element->kind() == ContentElementObject::kPlain || element->groupElement()))
        throwInvalidParameter(env);
    if (self->m_content)
        self->m_content->setTextBlock(nullptr);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_content, element);
    if (element)
        element->setTextBlock(self);
    self->invalidateLines(true);
}

int32_t TextBlockObject::getBidiLevel(TextBlockObject* self, razuvez::MethodEnv*) { return self->m_bidiLevel; }

void TextBlockObject::setBidiLevel(TextBlockObject* self, int32_t value, razuvez::MethodEnv* env)
{
    if (value < 0)
        throwInvalidParameter(env);
    self->m_bidiLevel = value;
    self->invalidateLines(true);
}

razuvez::String* TextBlockObject::getLineRotation(TextBlockObject* self, razuvez::MethodEnv* env)
{
    return engineNameOf(self->m_lineRotation, kLineRotation, env);
}

void TextBlockObject::setLineRotation(TextBlockObject* self, razuvez::String* value, razuvez::MethodEnv* env)
{
    self->m_lineRotation = engineCodeOf(value, kLineRotation, env);
    self->invalidateLines(true);
}

razuvez::String* TextBlockObject::getTextLineCreationResult(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_textLineCreationResult;
}

razuvez::VmObject* TextBlockObject::getTextJustifier(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_textJustifier;
}

void TextBlockObject::setTextJustifier(TextBlockObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env)
{
    requireArgument(value, "textJustifier", env);
    razuvez::Toplevel* toplevel = env->toplevel();
    if (!isApiInstance(value->toAtom(), classes::zephyl_text_engine_SpaceJustifier, toplevel)
        && !isApiInstance(value->toAtom(), classes::zephyl_text_engine_EastAsianJustifier, toplevel))
        throwInvalidParameter(env);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_textJustifier, static_cast<TextJustifierObject*>(value));
    self->invalidateLines(true);
}

razuvez::ObjectVectorObject* TextBlockObject::getTabStops(TextBlockObject* self, razuvez::MethodEnv*)
{
    return self->m_tabStops;
}

void TextBlockObject::setTabStops(TextBlockObject* self, razuvez::ObjectVectorObject* value, razuvez::MethodEnv* env)
{
    if (value && !areTabStopsOrdered(value))
        throwInvalidParameter(env);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_tabStops, value);
    self->invalidateLines(true);
}

void TextBlockObject::releaseLineCreationData(TextBlockObject* self, razuvez::MethodEnv*)
{
    self->m_paragraphState = 0;
}

} // namespace coreplayer::api
