#include "api/events/OwnedEventDispatcherObject.h"

#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

// The movie whose code makes the object; null outside any movie's code.
ScriptPlayer* callingMovie(razuvez::VmCore* core)
{
    razuvez::CodeContext* code = core->findCodeContext();
    PlayerMovie* movie = code ? PlayerCodeContext::from(code)->movie() : nullptr;
    return movie ? movie->loadedMovie() : nullptr;
}

} // namespace

OwnedEventDispatcherObject::OwnedEventDispatcherObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
    if (ScriptPlayer* movie = callingMovie(core())) {
        m_ownerMovie = movie->getHandle();
        m_ownerMovie->addRef();
    }
}

OwnedEventDispatcherObject::~OwnedEventDispatcherObject()
{
    if (m_ownerMovie)
        m_ownerMovie->release();
    m_ownerMovie = nullptr;
    TVgc::GC::clearRCSlot(&m_extraReference);
    m_coreObject = nullptr;
}

razuvez::VmObject* OwnedEventDispatcherObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        OwnedEventDispatcherObject(table, classObject->prototype());
}

bool OwnedEventDispatcherObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_extraReference);
    return false;
}

void OwnedEventDispatcherObject::setExtraReference(razuvez::VmObject* object)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_extraReference, object);
}

} // namespace coreplayer::api
