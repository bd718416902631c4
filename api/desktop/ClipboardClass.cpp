/*
 * Provides the class object of Clipboard and makes the general clipboard on first request.
 * createClass installs ClipboardObject::createInstance as the instance factory, and
 * generalClipboard constructs through it, switches the new object to the system's board and keeps
 * it in m_general. That slot is reference counted and traced, so it is set through the write
 * barrier, marked in gcTrace and cleared in the destructor.
 */
#include "api/desktop/ClipboardClass.h"

#include "api/desktop/ClipboardObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

ClipboardClass::ClipboardClass(razuvez::DispatchTable* classTable) : ClassClosure(classTable) {}

ClipboardClass::~ClipboardClass() { TVgc::GC::clearRCSlot(&m_general); }

bool ClipboardClass::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ClassClosure::gcTrace(gc, cursor);
    gc->markReference(m_general);
    return false;
}

razuvez::ClassClosure* ClipboardClass::createClass(razuvez::DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClipboardObject::createInstance);
    const razuvez::Traits* classTraits = classTable->traits();
    auto* classObject = new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - sizeof(ClipboardClass))
        ClipboardClass(classTable);
    classObject->createPrototype();
    return classObject;
}

ClipboardObject* ClipboardClass::generalClipboard(ClipboardClass* self, razuvez::MethodEnv*)
{
    CorePlayer* player = PlayerToplevel::from(self->toplevel())->playerCore()->player();
    // Tested before construct, whose factory would throw on a worker instead of answering null.
    if (player->isWorkerPlayer())
        return nullptr;
    if (!self->m_general) {
        // argv[0] is the receiver and is not counted, hence the argument count 0.
        razuvez::Atom argv[1] = {self->toAtom()};
        auto* made = static_cast<ClipboardObject*>(razuvez::atomObject(self->construct(0, argv)));
        made->becomeGeneral(*player);
        TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(self), self, &self->m_general, made);
    }
    return self->m_general;
}

} // namespace coreplayer::api
