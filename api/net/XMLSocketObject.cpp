/*
 * Drains the bytes waiting in the internal socket, passes them through m_framing and raises a
 * "data" event for each message that comes out. The framing is a member, not a local, because a
 * message may arrive over several calls. setInternalSocket has to come first: until then
 * scanAndSendEvents returns at once.
 */
#include "api/net/XMLSocketObject.h"

#include <vector>

#include "api/events/EventRaising.h"
#include "api/net/SocketCore.h"
#include "api/net/SocketObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

XMLSocketObject::XMLSocketObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

XMLSocketObject::~XMLSocketObject()
{
    // Gives up the counted reference that setInternalSocket stored.
    TVgc::GC::clearRCSlot(&m_socket);
}

razuvez::VmObject* XMLSocketObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        XMLSocketObject(table, classObject->prototype());
}

bool XMLSocketObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_socket);
    return false;
}

void XMLSocketObject::setInternalSocket(SocketObject* socket)
{
    // A counted, traced slot must be written through the barrier.
    TVgc::GC::writeBarrierRC(gc(), this, &m_socket, socket);
}

void XMLSocketObject::scanAndSendEvents()
{
    SocketCore* core = m_socket ? m_socket->core() : nullptr;
    if (!core)
        return;
    // Sized to what is available now, so one read takes it all.
    std::vector<uint8_t> bytes(core->available());
    if (!bytes.empty())
        core->read(bytes.data(), uint32_t(bytes.size()));
    // Looked up on each call and handed to the framing, which does the conversion to text.
    const bool useCodePage = PlayerToplevel::from(toplevel())->playerCore()->player()->versions().useCodePage;
    razuvez::VmCore* vm = toplevel()->core();
    const XmlMessageFraming::Result result =
        m_framing.receive(bytes.data(), bytes.size(), useCodePage, [this, vm](const std::string& text) {
            // The length is passed explicitly, so the string does not depend on a terminator.
            razuvez::String* data = vm->newStringFromUtf8(text.data(), int32_t(text.size()));
            EventRaising::dispatchDataEvent(this, vm->internCString("data"), false, false, data);
        });
    if (result == XmlMessageFraming::kMessageTooLong)
        closeForLongMessage();
}

// A peer that sends no zero byte cannot grow the held message without end.
void XMLSocketObject::closeForLongMessage()
{
    razuvez::VmCore* vm = toplevel()->core();
    // The socket is closed before either event is raised, so handlers run when it is already shut.
    if (SocketCore* core = m_socket ? m_socket->core() : nullptr)
        core->close();
    EventRaising::dispatchSimpleEvent(this, vm->internCString("close"), false, false);
    EventRaising::dispatchIOErrorEventWithUrl(this, vm->internCString("ioError"), false, false,
                                              SocketObject::kErrSocket, vm->internCString(""));
}

} // namespace coreplayer::api
