#include "api/worker/MessageChannelObject.h"

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/Isolate.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

MessageChannelObject::MessageChannelObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

MessageChannelObject::~MessageChannelObject()
{
    if (m_channel)
        m_channel->close();
}

razuvez::VmObject* MessageChannelObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        MessageChannelObject(table, classObject->prototype());
}

MessageChannelObject* MessageChannelObject::wrapperOf(razuvez::Toplevel* toplevel, MessageChannel* channel)
{
    const razuvez::Atom held = toplevel->findWrapper(channel);
    if (held != razuvez::undefinedAtom)
        return static_cast<MessageChannelObject*>(razuvez::atomObject(held));
    auto* channelClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_system_MessageChannel));
    auto* made = static_cast<MessageChannelObject*>(createInstance(channelClass));
    made->bind(toplevel, channel);
    return made;
}

void MessageChannelObject::bind(razuvez::Toplevel* toplevel, MessageChannel* channel)
{
    m_channel.set(channel);
    razuvez::Isolate* isolate = toplevel->core()->isolate();
    m_isSender = isolate && isolate->id() == channel->senderId();
    m_isReceiver = isolate && isolate->id() == channel->receiverId();
    if (m_isSender || m_isReceiver)
        toplevel->wrapperFor(channel, this);
}

} // namespace coreplayer::api
