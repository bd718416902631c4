#include "api/worker/MessageChannelObject.h"

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "player/core/vm/PlayerIsolate.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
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

namespace {

constexpr const char* kChannelMessageType = "channelMessage";
constexpr const char* kChannelStateType = "channelState";

} // namespace

MessageChannelObject::~MessageChannelObject()
{
    if (!m_channel)
        return;
    if (m_listenerSlot >= 0)
        m_channel->removeListener(m_listenerSlot);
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
    if (!isolate)
        return;
    static_cast<PlayerIsolate*>(isolate)->ensureMessageTask(PlayerToplevel::from(toplevel)->playerCore()->player());
    m_listenerSlot = channel->addListener(isolate, m_pendingMessages);
}

void MessageChannelObject::dispatch(const char* type)
{
    EventRaising::dispatchSimpleEvent(this, toplevel()->core()->internCString(type), false, false);
}

void MessageChannelObject::listenerAdded(razuvez::String* type)
{
    if (type->equalsLatin1(kChannelStateType))
        m_wantsState = true;
    if (!type->equalsLatin1(kChannelMessageType))
        return;
    m_wantsMessages = true;
    while (m_wantsMessages && m_pendingMessages > 0) {
        --m_pendingMessages;
        dispatch(kChannelMessageType);
    }
}

void MessageChannelObject::listenerRemoved(razuvez::String* type)
{
    if (type->equalsLatin1(kChannelStateType))
        m_wantsState = false;
    if (type->equalsLatin1(kChannelMessageType))
        m_wantsMessages = false;
}

void MessageChannelObject::hear(MessageChannel::Notice notice)
{
    if (!m_channel)
        return;
    if (notice == MessageChannel::Notice::kMessageArrived) {
        if (!m_wantsMessages) {
            ++m_pendingMessages;
            return;
        }
        m_pendingMessages = 0;
        dispatch(kChannelMessageType);
        return;
    }
    const MessageChannel::State state = m_channel->state();
    if (!m_wantsState || state == m_lastState)
        return;
    m_lastState = state;
    dispatch(kChannelStateType);
}

} // namespace coreplayer::api
