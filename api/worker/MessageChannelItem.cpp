#include "api/worker/MessageChannelItem.h"

#include "api/ApiIndices.h"
#include "api/worker/MessageChannelObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {

razuvez::ChannelItem* MessageChannelItem::make(razuvez::Toplevel* toplevel, razuvez::Atom value)
{
    if (!razuvez::isObjectAtom(value))
        return nullptr;
    const razuvez::Atom channelClass =
        PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_system_MessageChannel)->toAtom();
    if (toplevel->instanceOf(value, channelClass) != razuvez::trueAtom)
        return nullptr;
    MessageChannel* channel = static_cast<MessageChannelObject*>(razuvez::atomObject(value))->channel();
    return channel ? new MessageChannelItem(channel) : nullptr;
}

razuvez::Atom MessageChannelItem::materialize(razuvez::Toplevel* toplevel)
{
    return MessageChannelObject::wrapperOf(toplevel, m_channel.get())->toAtom();
}

} // namespace coreplayer::api
