// A button's visible state: the records of the state's mask shown as its
// children, or the state object of a script button.

#include "player/core/player/CorePlayer.h"
#include "player/display/ButtonRecord.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/SwfStream.h"
#include "player/swf/TagDispatchHost.h"

namespace coreplayer {

namespace {

constexpr int32_t kLastStateWithOwnMask = 4;
// The record flags each state shows: up, over, down; out-and-down shows over.
constexpr uint8_t kStateMasks[] = {0x00, 0x01, 0x02, 0x04, 0x02};

uint8_t maskOf(int32_t state)
{
    return kStateMasks[state < 0 ? 0 : state > kLastStateWithOwnMask ? kLastStateWithOwnMask : state];
}

enum class PassEnd { kDone, kAborted };

// One pass over the records, read afresh: those shown in one mask and not
// in the other are removed (placing false) or placed.
PassEnd recordPass(CorePlayer* player, SObject* button, uint8_t inMask, uint8_t notInMask, bool placing)
{
    const SCharacter& character = *button->character();
    ScriptPlayer* movie = character.movie;
    const bool button2 = ButtonRecord::isButton2(character);
    SwfStream stream;
    ButtonRecord::startList(character, stream);
    SwfStream colorTransforms;
    const bool separate = ButtonRecord::startColorTransforms(character, colorTransforms);
    ButtonRecord record;
    while (record.read(stream, button2, movie->swfVersion(), separate ? &colorTransforms : nullptr)) {
        if (!(record.flags & inMask) || (record.flags & notInMask))
            continue;
        if (!placing) {
            ChildRemoval::removeChildAtDepth(button, button->depth() + record.depth);
            continue;
        }
        SCharacter* shown = movie->findCharacter(record.id);
        if (!shown || shown == &character)
            continue;
        CharacterPlacer::placeCharacter(player, button, record.placement(*button, shown));
        if (player->life().aborting)
            return PassEnd::kAborted;
    }
    if (record.badFilters) {
        player->abortExecution();
        return PassEnd::kAborted;
    }
    return PassEnd::kDone;
}

} // namespace

// The button shows the children of the state, 1 to 4; force sets it
// again when it is the current state.
void CorePlayer::setButtonState(SObject* button, int32_t state, bool force)
{
    if (!button || button->wantsMouseEvents() || !button->character() || button->kind() != SCharacter::kButton)
        return;
    if (state == button->buttonState() && !force)
        return;
    ScriptPlayer* movie = button->character()->movie;
    if (!movie)
        return;
    if (movie->runsScript3()) {
        TagDispatchHost* host = movie->tagHost();
        if (host && host->showScriptButtonState(button, state))
            button->setButtonStateField(state);
        return;
    }
    if (seams().debuggerHalted)
        return;
    const uint8_t oldMask = maskOf(button->buttonState());
    const uint8_t newMask = maskOf(state);
    if (recordPass(this, button, oldMask, newMask, false) == PassEnd::kAborted
        || recordPass(this, button, newMask, oldMask, true) == PassEnd::kAborted)
        return;
    button->setButtonStateField(state);
}

} // namespace coreplayer
