/*
 * Keeps the state a timeline holds between frames: its references to collected objects, the set of
 * code tags already handed over, its exports and the actions parked while an import is pending.
 * The setters here store through the collector's write barrier, not by plain assignment. Holding
 * moves this timeline's blocks from the player's lists into matching held lists, and releasing
 * moves them back. Teardown has two steps: destroySpriteTimeline empties the timeline while the
 * object lives on, and the destructor clears the counted slots and leaves the registries.
 */
#include "player/swf/ScriptThread.h"

#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerSoundMixer.h"
#include "player/media/live/StreamSpeaker.h"
#include "player/swf/ActionList.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TimelineScriptObject.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

constexpr int32_t kCodeTagBuckets = 8;

// Positions are keys of their own; one is added so that position 0 is not null.
const void* codeTagKey(int32_t bodyStart)
{
    return reinterpret_cast<const void*>(static_cast<intptr_t>(bodyStart) + 1);
}

} // namespace

ScriptThread::ScriptThread() : m_codeTagsDone(kCodeTagBuckets) {}

ScriptThread::~ScriptThread()
{
    TVgc::GC::clearRCSlot(&m_clipObject);
    TVgc::GC::clearRCSlot(&m_loadListener);
    if (PlayerSoundMixer* mixer = PlayerSoundMixer::installed())
        mixer->detachTimeline(this);
    if (m_registryPlayer) {
        m_registryPlayer->timelines().remove(this);
        m_registryPlayer->loadTimelines().remove(this);
        m_registryPlayer->streamSoundTimelines().remove(this);
        m_registryPlayer->unloadingTimelines().remove(this);
    }
}

void ScriptThread::setClipObject(ScriptClipObject* object)
{
    TVgc::GC::writeBarrierRC(collector(), this, &m_clipObject, static_cast<TVgc::RCObject*>(object));
}

void ScriptThread::setLoadListener(ScriptObject* loader)
{
    TVgc::GC::writeBarrierRC(collector(), this, &m_loadListener, static_cast<TVgc::RCObject*>(loader));
}

StreamSoundState* ScriptThread::streamSoundState()
{
    if (!m_streamSound)
        m_streamSound = std::make_unique<StreamSoundState>();
    return m_streamSound.get();
}

void ScriptThread::setDisplayNode(SObject* node)
{
    TVgc::GC::writeBarrier(collector(), this, &m_displayNode, node);
}

void ScriptThread::applyInitObject()
{
    InitObject* object = m_initObject;
    // Cleared before the copy, so a second call, even one made during the copy, finds nothing to
    // apply.
    m_initObject = nullptr;
    if (object)
        object->copyVariablesTo(*this);
}

void ScriptThread::setDisplayList(DisplayList* list)
{
    TVgc::GC::writeBarrier(collector(), this, &m_displayList, list);
    // Only a movie's own timeline offers its list to the security context. The context is given
    // one just while it has none, so a list set here later does not replace the one it holds.
    if (m_movie == this)
        m_movie->registerDisplayListWithContext();
}

void ScriptThread::setSceneInfo(SceneInfo* info)
{
    TVgc::GC::writeBarrier(collector(), this, &m_sceneInfo, info);
}

void ScriptThread::destroySpriteTimeline()
{
    if (m_timelineDestroyed)
        return;
    // Set first, so a repeated or nested call returns at the test above and the teardown runs
    // once.
    m_timelineDestroyed = true;
    // The stream's channel reads the block the timeline lets go of below.
    resetStreamSound();
    if (m_registryPlayer)
        m_registryPlayer->forgetTimeline(this);
    setDisplayNode(nullptr);
    m_initObject = nullptr;
    m_stream.attachBlock(nullptr, 0, 0);
    m_bytesLoaded = 0;
    m_codeTagsDone.removeAll();
    // Actions still held for an import are dropped with their lists; a releaseHeldActions after
    // this finds null slots and queues nothing.
    for (ActionList*& held : m_importHold)
        TVgc::GC::writeBarrier(collector(), this, &held, nullptr);
}

bool ScriptThread::codeTagDone(int32_t bodyStart) const
{
    void* value = nullptr;
    // Entries are stored with a null value, so the lookup's result is the answer and the value
    // says nothing.
    return m_codeTagsDone.lookup(codeTagKey(bodyStart), &value);
}

void ScriptThread::markCodeTagDone(int32_t bodyStart)
{
    m_codeTagsDone.insert(codeTagKey(bodyStart), nullptr);
}

void ScriptThread::resetTimeline()
{
    // Moves just the stream; the current frame, label and flags stay as they are, unlike in
    // rewindForReplay.
    m_stream.setPosition(m_firstTagPosition);
    m_stream.clearError();
    m_stream.resetBits();
}

SCharacter* ScriptThread::findExport(const char* name) const
{
    SCharacter* found = m_movie ? m_movie->findExport(name) : nullptr;
    if (!found && m_hostMovie)
        found = m_hostMovie->findExport(name);
    return found;
}

ActionList* ScriptThread::playerList(HeldList which) const
{
    CorePlayer* player = m_movie ? m_movie->player() : nullptr;
    if (!player)
        return nullptr;
    switch (which) {
    case kHeldFrame:
        return player->actionLists().frame;
    case kHeldInit:
        return player->actionLists().init;
    case kHeldLoad:
        return player->actionLists().load;
    default:
        return player->actionLists().early;
    }
}

void ScriptThread::holdQueuedActions()
{
    CorePlayer* player = m_movie ? m_movie->player() : nullptr;
    if (!player)
        return;
    const bool runningActions = player->actionLists().contexts.current() != nullptr;
    for (int32_t i = 0; i < kHeldListCount; ++i) {
        ActionList* from = playerList(HeldList(i));
        if (!from)
            continue;
        if (!m_importHold[i])
            TVgc::GC::writeBarrier(collector(), this, &m_importHold[i], ActionList::create(collector()));
        // Only the frame list can keep its head back, while an action context is current; the
        // init, load and early lists pass false.
        from->moveBlocksOf(this, *m_importHold[i], i == kHeldFrame && runningActions);
    }
}

void ScriptThread::releaseHeldActions()
{
    for (int32_t i = 0; i < kHeldListCount; ++i) {
        ActionList* to = playerList(HeldList(i));
        // The held list itself stays for the next hold. Without a player the blocks remain held.
        if (m_importHold[i] && to)
            m_importHold[i]->moveBlocksOf(this, *to, false);
    }
}

} // namespace coreplayer
