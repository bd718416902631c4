#include "player/core/vm/PlayerIsolate.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/gc/RecursiveMonitor.h"

namespace coreplayer {

namespace {

PlayerIsolate::ApiChannelItemMaker apiChannelItemMaker = nullptr;
PlayerIsolate::WorkerObjectMaker workerObjectMaker = nullptr;

} // namespace

void PlayerIsolate::setApiChannelItemMaker(ApiChannelItemMaker maker) { apiChannelItemMaker = maker; }

void PlayerIsolate::setWorkerObjectMaker(WorkerObjectMaker maker) { workerObjectMaker = maker; }

PlayerIsolate::PlayerIsolate(int32_t id, int32_t parentId, razuvez::Aggregate* aggregate)
    : Isolate(id, parentId, aggregate)
{
}

razuvez::VmObject* PlayerIsolate::newWorkerObject(razuvez::Toplevel* toplevel)
{
    return workerObjectMaker(toplevel, this);
}

razuvez::ChannelItem* PlayerIsolate::makeChannelItem(razuvez::Toplevel* toplevel, razuvez::Atom value)
{
    if (apiChannelItemMaker) {
        if (razuvez::ChannelItem* item = apiChannelItemMaker(toplevel, value))
            return item;
    }
    return Isolate::makeChannelItem(toplevel, value);
}

void PlayerIsolate::inheritFrom(CorePlayer* parent)
{
    m_globals = parent->globals();
    m_rootPlayer = parent->rootPlayer();
    m_apiVersion = parent->versions().apiVersion;
}

void PlayerIsolate::interruptScript() { m_runLoop.stop(); }

PlayerIsolateFactory& PlayerIsolateFactory::instance()
{
    static PlayerIsolateFactory factory;
    return factory;
}

razuvez::Isolate* PlayerIsolateFactory::newIsolate(int32_t id, int32_t parentId, razuvez::Aggregate* aggregate)
{
    return new PlayerIsolate(id, parentId, aggregate);
}

void startPrimordialIsolate(PlayerVmCore* core)
{
    razuvez::FixedHeapRef<razuvez::Aggregate> aggregate(new razuvez::Aggregate(PlayerIsolateFactory::instance()));
    razuvez::FixedHeapRef<razuvez::Isolate> isolate = aggregate->newIsolate(nullptr);
    aggregate->attachCore(core, isolate.get());
    aggregate->setIsolateState(isolate.get(), razuvez::Isolate::kStarting);
}

void endPrimordialIsolate(PlayerVmCore* core)
{
    razuvez::Isolate* isolate = core->isolate();
    if (!isolate)
        return;
    // The last isolate to go releases the aggregate inside waitForAll.
    razuvez::FixedHeapRef<razuvez::Aggregate> aggregate(isolate->aggregate());
    aggregate->isolateFinished(isolate);
    aggregate->beginShutdown();
    aggregate->detachCore(core);
    aggregate->waitForAll();
}

void finishIsolateOfAbortingPlayer(PlayerVmCore* core)
{
    razuvez::Isolate* isolate = core->isolate();
    if (!isolate)
        return;
    razuvez::Aggregate* aggregate = isolate->aggregate();
    TVgc::RecursiveMonitor::Locker state(aggregate->stateLock());
    if (aggregate->isolateState(isolate) < razuvez::Isolate::kFinishing)
        aggregate->setIsolateState(isolate, razuvez::Isolate::kFinishing);
}

} // namespace coreplayer
