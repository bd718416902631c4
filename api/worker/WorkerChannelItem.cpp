#include "api/worker/WorkerChannelItem.h"

#include "api/worker/MessageChannelItem.h"
#include "api/worker/WorkerObject.h"
#include "player/core/vm/PlayerIsolate.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {

namespace {

razuvez::ChannelItem* makeApiChannelItem(razuvez::Toplevel* toplevel, razuvez::Atom value)
{
    if (razuvez::ChannelItem* item = MessageChannelItem::make(toplevel, value))
        return item;
    return WorkerChannelItem::make(toplevel, value);
}

// The player's isolates ask this module first.
struct WorkerChannelItemRegistration {
    WorkerChannelItemRegistration() { PlayerIsolate::setApiChannelItemMaker(&makeApiChannelItem); }
} registration;

} // namespace

razuvez::ChannelItem* WorkerChannelItem::make(razuvez::Toplevel* toplevel, razuvez::Atom value)
{
    if (!razuvez::isObjectAtom(value))
        return nullptr;
    const razuvez::Atom workerClass = PlayerToplevel::from(toplevel)->workerClass()->toAtom();
    if (toplevel->instanceOf(value, workerClass) != razuvez::trueAtom)
        return nullptr;
    razuvez::Isolate* isolate = static_cast<WorkerObject*>(razuvez::atomObject(value))->isolate();
    return isolate ? new WorkerChannelItem(isolate) : nullptr;
}

razuvez::Atom WorkerChannelItem::materialize(razuvez::Toplevel* toplevel)
{
    return WorkerObject::wrapperOf(toplevel, m_isolate.get())->toAtom();
}

} // namespace coreplayer::api
