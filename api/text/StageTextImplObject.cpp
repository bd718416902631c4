#include "api/text/StageTextImplObject.h"

#include "api/display/StageObject.h"
#include "api/events/InputEventRaising.h"
#include "api/geom/RectangleObject.h"
#include "api/text/StageTextObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

StageTextImplObject::StageTextImplObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : SpriteObject(dispatchTable, delegate)
{
    markInternalView();
}

razuvez::VmObject* StageTextImplObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        StageTextImplObject(table, classObject->prototype());
}

bool StageTextImplObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    SpriteObject::gcTrace(gc, cursor);
    gc->markReference(m_stageText);
    return false;
}

void StageTextImplObject::setStageText(StageTextObject* stageText)
{
    TVgc::GC::writeBarrier(gc(), this, &m_stageText, stageText);
}

bool StageTextImplObject::dispatchMouseFocusChange(ScriptEventReceiver* related)
{
    StageTextObject* owner = m_stageText;
    if (!owner)
        return SpriteObject::dispatchMouseFocusChange(related);
    const bool prevented =
        InputEventRaising::dispatchFocusEvent(owner, core()->internCString("mouseFocusChange"), true, true,
                                              static_cast<EventDispatcherObject*>(related), 0, nullptr);
    owner->mouseFocusChangePrevented(prevented);
    return prevented;
}

void StageTextImplObject::onNativeFocusOut(StageTextImplObject* self, razuvez::MethodEnv*)
{
    if (StageTextObject* owner = self->m_stageText)
        owner->nativeFocusOut();
}

void StageTextImplObject::onNativeSoftKeyboardActivate(StageTextImplObject* self, razuvez::MethodEnv* env)
{
    StageTextObject* owner = self->m_stageText;
    if (!owner)
        return;
    SRECT keyboard{0, 0, 0, 0};
    if (StageObject* stage = owner->currentStage(env)) {
        auto* rect = static_cast<RectangleObject*>(StageObject::getSoftKeyboardRect(stage, env));
        if (rect)
            keyboard = rect->toIntegerRect();
    }
    owner->softKeyboardActivate(keyboard);
}

bool StageTextImplObject::onNativeSoftKeyboardActivating(StageTextImplObject* self, razuvez::MethodEnv*)
{
    StageTextObject* owner = self->m_stageText;
    return owner && owner->softKeyboardActivating();
}

void StageTextImplObject::onNativeSoftKeyboardDeactivate(StageTextImplObject* self, razuvez::String* trigger,
                                                         razuvez::MethodEnv*)
{
    if (StageTextObject* owner = self->m_stageText)
        owner->softKeyboardDeactivate(trigger);
}

void StageTextImplObject::onNativeDisplayStateChangeForStage(StageTextImplObject* self, razuvez::MethodEnv* env)
{
    if (StageTextObject* owner = self->m_stageText)
        owner->displayStateChanged(env);
}

} // namespace coreplayer::api
