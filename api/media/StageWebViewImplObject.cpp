/*
 * A sprite that stands in for a web view and links back to the object owning it. The owner is a
 * traced reference set through the collector's write barrier, and a focus loss is passed through
 * it to the platform view.
 */
#include "api/media/StageWebViewImplObject.h"

#include "api/media/StageWebViewObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/abc/Traits.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

StageWebViewImplObject::StageWebViewImplObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : SpriteObject(dispatchTable, delegate)
{
    markInternalView();
}

razuvez::VmObject* StageWebViewImplObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is the part of the instance that its traits count beyond the native object.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        StageWebViewImplObject(table, classObject->prototype());
}

bool StageWebViewImplObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    SpriteObject::gcTrace(gc, cursor);
    // Keeps the owner alive for as long as this sprite is reachable.
    gc->markReference(m_owner);
    return false;
}

void StageWebViewImplObject::setOwner(StageWebViewObject* owner)
{
    TVgc::GC::writeBarrier(gc(), this, &m_owner, owner);
}

void StageWebViewImplObject::onNativeFocusOut(StageWebViewImplObject* self, razuvez::MethodEnv*)
{
    // Without an owner or a platform view the call does nothing.
    if (StageWebViewObject* owner = self->m_owner) {
        if (PlatformWebView* view = owner->platformView())
            view->nativeFocusOut();
    }
}

} // namespace coreplayer::api
