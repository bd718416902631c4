#pragma once

// A MessageChannel crosses to another worker as its shared channel and
// arrives as the receiving toplevel's object for that channel.

#include "api/worker/MessageChannel.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/concurrent/ChannelItem.h"

namespace coreplayer::api {

class MessageChannelItem final : public razuvez::ChannelItem {
public:
    explicit MessageChannelItem(MessageChannel* channel) : m_channel(channel) {}

    // Null unless the value is a MessageChannel bound to a channel.
    static razuvez::ChannelItem* make(razuvez::Toplevel* toplevel, razuvez::Atom value);

    razuvez::Atom materialize(razuvez::Toplevel* toplevel) override;

private:
    razuvez::FixedHeapRef<MessageChannel> m_channel;
};

} // namespace coreplayer::api
