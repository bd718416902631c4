#pragma once

// The native part of a script MessageChannel: the shared channel it stands
// for (none for one made with its constructor) and which end of it this
// worker is. A toplevel keeps one object per channel it sends or receives
// on; collecting any of them closes the channel for every worker.

#include "api/worker/MessageChannel.h"
#include "vm/builtins/FixedHeapRef.h"
#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
class Toplevel;
} // namespace razuvez

namespace coreplayer::api {

class MessageChannelObject final : public EventDispatcherObject {
public:
    MessageChannelObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~MessageChannelObject() override;

    // The instance factory of MessageChannel.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // The toplevel's object for the channel, made and bound on first request.
    static MessageChannelObject* wrapperOf(razuvez::Toplevel* toplevel, MessageChannel* channel);

    MessageChannel* channel() const { return m_channel.get(); }
    bool isSender() const { return m_isSender; }
    bool isReceiver() const { return m_isReceiver; }

    // "channelMessage" and "channelState" listeners: a first "channelMessage"
    // listener hears at once, one event each, the messages that arrived
    // while none listened.
    void listenerAdded(razuvez::String* type) override;
    void listenerRemoved(razuvez::String* type) override;
    // A notice of the channel, on this worker's thread: a message arrived
    // ("channelMessage", or one more pending), or the state changed
    // ("channelState", once per state).
    void hear(MessageChannel::Notice notice);

private:
    // Which end the toplevel's worker is; an end enters the toplevel's map.
    // The object hears of the channel through the worker's player.
    void bind(razuvez::Toplevel* toplevel, MessageChannel* channel);
    void dispatch(const char* type);

    razuvez::FixedHeapRef<MessageChannel> m_channel;
    int32_t m_listenerSlot = -1;
    MessageChannel::State m_lastState = MessageChannel::kOpen;
    uint32_t m_pendingMessages = 0;
    bool m_isSender = false;
    bool m_isReceiver = false;
    bool m_wantsState = false;
    bool m_wantsMessages = false;
};

} // namespace coreplayer::api
