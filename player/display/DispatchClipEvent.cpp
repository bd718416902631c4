/*
 * Delivers a button's state change to an object. A sprite or movie root gets a clip event or,
 * under script version 3, a move to a labelled state frame, and nothing more. Other objects except
 * text go through condition actions, then their own handler, then the state sound; script version
 * 3 leaves them just the sound. Actions and handlers are put on the player's frame action list,
 * not run here, and a truncated condition record stops the dispatch before handler and sound.
 */
#include "player/display/DispatchClipEvent.h"

#include "player/core/player/CorePlayer.h"
#include "player/display/ButtonRecord.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/media/CSoundChannel.h"
#include "player/media/sound/SoundMix.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ActionList.h"
#include "player/swf/ClipEvents.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/SwfStream.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TimelineScriptObject.h"
#include "player/swf/TimelineSound.h"

namespace coreplayer {

namespace {

constexpr int32_t kLastVersionWithoutHandlers = 5;
constexpr int32_t kNoTimelineVersion = 0;
// The DefineButtonSound entries, in their order in the tag.
enum SoundEntry : int32_t { kSoundOverUpToIdle = 0, kSoundIdleToOverUp = 1, kSoundOverUpToOverDown = 2, kSoundOverDownToOverUp = 3 };

// Indexed by ButtonEvent, so the rows must keep that enum's order: row 7, kIdleToOverDown, is a
// drag over with the menu flag set and new state 3.
const ButtonEventInfo kEvents[] = {
    {ClipEvents::kRollOver, false, 2},       {ClipEvents::kRollOut, false, 1},  {ClipEvents::kPress, false, 3},
    {ClipEvents::kRelease, false, 2},        {ClipEvents::kDragOut, false, 4},  {ClipEvents::kDragOver, false, 3},
    {ClipEvents::kReleaseOutside, false, 1}, {ClipEvents::kDragOver, true, 3}, {ClipEvents::kDragOut, true, 1},
};

// A missing timeline, movie or security context counts as not version 3, which sends the object
// down the older path.
bool isScriptVersion3(const SObject& object)
{
    const ScriptThread* timeline = object.thread();
    const ScriptPlayer* movie = timeline ? timeline->movie() : nullptr;
    return movie && movie->securityContext() && movie->securityContext()->isScriptVersion3();
}

void spriteEvent(SObject* object, const ButtonEventInfo& info, bool isV3)
{
    ScriptThread* timeline = object->thread();
    if (!info.clipEvent || !timeline)
        return;
    if (!isV3) {
        timeline->handleClipEvent(info.clipEvent, 0, info.menu, 0, nullptr);
        return;
    }
    if (!object->wantsMouseEvents())
        return;
    // Here the button states are frames: the event number and the menu flag pick a label, and a
    // label the timeline does not have leaves the current frame alone.
    const char* label = ClipEvents::stateLabel(ClipEvents::numberOf(info.clipEvent), info.menu);
    if (!label)
        return;
    const int32_t frame = timeline->findFrameLabel(label, 0);
    if (frame >= 0)
        timeline->gotoFrame(frame);
}

// The data pointer and the file position move by the same offset, so both keep naming the same
// byte. The length runs to the end of the character's data, not to the end of the condition
// record.
void queueConditionActions(CorePlayer& player, TagDispatchHost& host, const SCharacter& character, int32_t offset,
                           ScriptThread* owner)
{
    ActionList::Queued actions;
    actions.actions = character.data + offset;
    actions.filePosition = character.filePosition + offset;
    actions.target = owner;
    actions.length = character.dataLength - offset;
    player.actionLists().frame->queueActions(host, actions);
}

// The condition actions of the event; false when the records run past the
// data, which ends the dispatch.
bool conditionActions(CorePlayer& player, TagDispatchHost& host, const SCharacter& character, int32_t type,
                      ScriptThread* owner)
{
    SwfStream stream;
    stream.attachRaw(character.data, 0, character.dataLength);
    if (ButtonRecord::isButton2(character)) {
        // The data opens with the offset of the first record, 0 meaning that there are none.
        const uint16_t first = stream.readU16();
        if (stream.error())
            return false;
        if (!first)
            return true;
        int32_t record = first;
        for (;;) {
            stream.setPosition(record);
            // A record starts with the distance to the next one and its condition bits; its
            // actions begin 4 bytes in. A record at 20 with size 30 has its actions at 24 and its
            // successor at 50. Size 0 marks the last record, and any other size moves forward, so
            // the walk cannot circle.
            const uint16_t size = stream.readU16();
            const uint16_t conditions = stream.readU16();
            if (stream.error())
                return false;
            // The event type is the bit number, so type 3 tests mask 8. Several records may match,
            // and those queued before a truncated record stay queued.
            if (conditions & (1u << type))
                queueConditionActions(player, host, character, record + 4, owner);
            if (!size)
                return true;
            record += size;
        }
    }
    // The older button format has a single block of actions, which answers to a release over the
    // button and to no other event.
    if (type != kOverDownToOverUp)
        return true;
    // The actions follow the button's character records, whose length varies with their matrices,
    // so each record has to be read through: a nonzero flags byte, 4 bytes of id and depth, then
    // the matrix. A zero byte ends them.
    while (stream.readU8()) {
        stream.skip(4);
        MATRIX skipped;
        stream.readMatrix(skipped);
        if (stream.error())
            return false;
    }
    // The loop may also have stopped on a failed read, in which case the position does not mark
    // the start of any actions.
    if (stream.error())
        return false;
    queueConditionActions(player, host, character, stream.position(), owner);
    return true;
}

void queueHandler(CorePlayer& player, TagDispatchHost& host, SObject* object, const ButtonEventInfo& info)
{
    ScriptThread* timeline = object->thread();
    if (!timeline || !timeline->movie() || timeline->movie()->swfVersion() <= kLastVersionWithoutHandlers)
        return;
    const TimelineScriptObject* script = timeline->scriptObject();
    // An event of 0 matches no handler. The queued call below carries the event's number, not its
    // bit.
    if (!script || !(script->handledEvents() & info.clipEvent))
        return;
    ActionList::Queued call;
    call.target = timeline;
    call.eventIndex = ClipEvents::numberOf(info.clipEvent);
    player.actionLists().frame->queueActions(host, call);
}

int32_t soundEntryOf(int32_t type)
{
    switch (type) {
    case kIdleToOverUp:
    case kIdleToOverDown:
        return kSoundIdleToOverUp;
    case kOverUpToOverDown:
        return kSoundOverUpToOverDown;
    case kOverDownToOverUp:
        return kSoundOverDownToOverUp;
    case kOverUpToIdle:
    case kOutDownToIdle:
    case kOverDownToIdle:
        return kSoundOverUpToIdle;
    // Dragging out of the pressed button and back in has no entry in the tag, hence no sound.
    default:
        return -1;
    }
}

// The entry's sound starts on the mixer under its movie's context. An entry
// or sound info cut short by the end of the data plays nothing.
void playStateSound(CorePlayer& player, SObject* object, int32_t type)
{
    const SCharacter& button = *object->character();
    const int32_t entry = soundEntryOf(type);
    if (entry < 0 || !button.button.soundData)
        return;
    SwfStream stream;
    stream.attachRaw(button.button.soundData, 0, button.button.soundDataLength);
    // Entries vary in length: an id, then sound info if the id is not 0. Reaching entry 2
    // therefore means reading entries 0 and 1 first.
    for (int32_t i = 0; i < entry; ++i) {
        if (stream.readU16())
            stream.readSoundInfo(nullptr);
    }
    const uint16_t id = stream.readU16();
    const SoundXform& buttonMix = player.sound().buttonTransform;
    const ScriptThread* timeline = object->thread();
    const int32_t version = timeline && timeline->movie() ? timeline->movie()->swfVersion() : kNoTimelineVersion;
    // The stream now stands at this entry's sound info, which is handed over unread.
    startDefinedSound(player, button.movie, id, stream, nullptr, version,
                      buttonMix.isIdentity() ? nullptr : &buttonMix);
}

} // namespace

ButtonEventInfo buttonEventInfo(int32_t type)
{
    return type >= 0 && type <= kLastButtonEvent ? kEvents[type] : ButtonEventInfo();
}

void DispatchClipEvent(DisplayList* list, SObject* object, int32_t type)
{
    if (!object || !object->character())
        return;
    const ButtonEventInfo info = buttonEventInfo(type);
    const bool isV3 = isScriptVersion3(*object);
    const int32_t kind = object->kind();
    if (kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot) {
        spriteEvent(object, info, isV3);
        return;
    }
    if (kind == SCharacter::kTextObject)
        return;
    CorePlayer& player = *list->player();
    const SCharacter& character = *object->character();
    TagDispatchHost* host = character.movie ? character.movie->tagHost() : nullptr;
    // Condition actions target the timeline that holds the button, whereas the handler targets the
    // object's own.
    ScriptThread* owner = object->parent() ? object->parent()->thread() : nullptr;
    if (!isV3 && host && character.data && character.dataLength > 0
        && !conditionActions(player, *host, character, type, owner))
        return;
    if (!isV3 && host)
        queueHandler(player, *host, object, info);
    playStateSound(player, object, type);
}

} // namespace coreplayer
