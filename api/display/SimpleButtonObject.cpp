#include "api/display/SimpleButtonObject.h"

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectContainerObject.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/SoundTransformConversion.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/ButtonRecord.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/SwfStream.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCList.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrCorruptData = 1107;
constexpr int32_t kButtonUp = 1;
constexpr int32_t kButtonOver = 2;
constexpr int32_t kButtonDown = 3;
constexpr int32_t kButtonOverOutside = 4;

PlayerToplevel* toplevelOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }

int32_t enclosingButtons(const SObject* node)
{
    int32_t count = 0;
    for (const SObject* above = node->parent(); above; above = above->parent()) {
        if (above->kind() == SCharacter::kButton)
            ++count;
    }
    return count;
}

DisplayObjectObject* objectOfNode(const SObject* node)
{
    return static_cast<DisplayObjectObject*>(static_cast<razuvez::VmObject*>(node->getScriptObject()));
}

} // namespace

SimpleButtonObject::~SimpleButtonObject()
{
    for (DisplayObjectObject*& state : m_states)
        TVgc::GC::clearRCSlot(&state);
}

razuvez::VmObject* SimpleButtonObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SimpleButtonObject(table, classObject->prototype());
}

bool SimpleButtonObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    InteractiveObjectObject::gcTrace(gc, cursor);
    for (DisplayObjectObject* state : m_states)
        gc->markReference(state);
    return false;
}

// ---- Construction -------------------------------------------------------------------

void SimpleButtonObject::bindButtonNode(razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = toplevelOf(env);
    PlayerVmCore* core = toplevel->playerCore();
    if (core->player()->life().tearingDown)
        core->throwInvalidSwf(toplevel);
    if (SObject* node = displayNode()) {
        if (node->kind() != SCharacter::kButton) {
            node->setKind(SCharacter::kButton);
            core->abortOnInvalidSwf(toplevel);
        }
    } else {
        SCharacter* character = toplevel->findSymbolForClass(traits(), SCharacter::kButton);
        if (!character)
            character = core->callingMovieScriptButton();
        node = character ? core->createDisplayObjectForClass(this, character, nullptr) : nullptr;
        if (!node)
            return;
        bindDisplayNode(node);
    }
    buildStates(env);
}

// One pass over the records for each state: its records are placed under
// the button, where they lie in depth order, made script objects, and taken
// off again, so that the button's children are only ever the shown state.
void SimpleButtonObject::buildStates(razuvez::MethodEnv* env)
{
    SObject* node = displayNode();
    const SCharacter* character = node ? node->character() : nullptr;
    if (!character || !character->data || character->dataLength <= 0 || !character->movie
        || enclosingButtons(node) >= kMostNestedButtons)
        return;
    CorePlayer* player = toplevelOf(env)->playerCore()->player();
    for (int32_t index = 0; index < kStateCount; ++index) {
        TVgc::GCList<SObject> placed(gc(), 0);
        if (!placeStateRecords(index, placed, env))
            env->toplevel()->throwVerifyError(kErrCorruptData);
        TVgc::GCList<SObject> shown(gc(), 0);
        for (SObject* child = node->firstChild(); child; child = child->nextSibling()) {
            if (placed.indexOf(child) >= 0 && child->getScriptObject())
                shown.add(child);
        }
        for (uint32_t i = 0; i < placed.length(); ++i)
            ChildRemoval::removeDisplayObject(placed.get(i), false);
        storeState(index, stateObjectOf(shown, env));
    }
    // A placed button carries no state yet, or the one it took over from
    // a tracked slot, which nothing showed.
    const int32_t carried = node->buttonState();
    player->setButtonState(node, carried ? carried : kButtonUp, carried != 0);
}

// What a record's construction raises is reported, so that nothing leaves
// while the record streams are open.
bool SimpleButtonObject::placeStateRecords(int32_t index, TVgc::GCList<SObject>& placed, razuvez::MethodEnv* env)
{
    SObject* node = displayNode();
    const SCharacter& character = *node->character();
    ScriptPlayer* movie = character.movie;
    CorePlayer* player = toplevelOf(env)->playerCore()->player();
    SwfStream stream;
    ButtonRecord::startList(character, stream);
    SwfStream colorTransforms;
    const bool separate = ButtonRecord::startColorTransforms(character, colorTransforms);
    const bool button2 = ButtonRecord::isButton2(character);
    ButtonRecord record;
    while (record.read(stream, button2, movie->swfVersion(), separate ? &colorTransforms : nullptr)) {
        SCharacter* shown = record.id == character.id ? nullptr : movie->findCharacter(record.id);
        if (!shown || !(record.flags & (1u << index)))
            continue;
        SObject* child = CharacterPlacer::placeCharacter(player, node, record.placement(*node, shown));
        if (!child)
            continue;
        placed.add(child);
        EventRaising::reported(this, [child] { child->constructScriptObject(); });
    }
    return !stream.error() && !record.badFilters;
}

// One object is the state itself; any other number becomes a new Sprite's
// children in order.
DisplayObjectObject* SimpleButtonObject::stateObjectOf(const TVgc::GCList<SObject>& objects, razuvez::MethodEnv* env)
{
    if (objects.length() == 1)
        return objectOfNode(objects.get(0));
    razuvez::VmObject* spriteClass = toplevelOf(env)->apiClass(classes::zephyl_display_Sprite);
    razuvez::Atom argv[1] = {spriteClass->toAtom()};
    auto* sprite = static_cast<DisplayObjectObject*>(razuvez::atomObject(spriteClass->construct(0, argv)));
    for (uint32_t i = 0; i < objects.length(); ++i)
        DisplayObjectContainerObject::insertChild(sprite, objectOfNode(objects.get(i)), int32_t(i), env);
    return sprite;
}

// ---- States -------------------------------------------------------------------------

int32_t SimpleButtonObject::stateIndexOf(int32_t state)
{
    switch (state) {
    case kButtonUp:
        return kUp;
    case kButtonOver:
    case kButtonOverOutside:
        return kOver;
    case kButtonDown:
        return kDown;
    default:
        return -1;
    }
}

DisplayObjectObject* SimpleButtonObject::objectOfState(int32_t state) const
{
    const int32_t index = stateIndexOf(state);
    return m_states[index < 0 ? kUp : index];
}

SObject* SimpleButtonObject::stateNode(int32_t index) const
{
    return index >= 0 && index < kStateCount && m_states[index] ? m_states[index]->displayNode() : nullptr;
}

void SimpleButtonObject::storeState(int32_t index, DisplayObjectObject* object)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_states[index], object);
    SObject* node = displayNode();
    if (index == kHitTest || !node || stateIndexOf(node->buttonState()) != index)
        return;
    static_cast<PlayerVmCore*>(core())->player()->setButtonState(node, node->buttonState(), true);
}

// What a removal or the new child raises is reported as the button's
// uncaught error, and the swap goes on.
void SimpleButtonObject::showState(int32_t state)
{
    SObject* node = displayNode();
    if (!node)
        return;
    razuvez::MethodEnv* env = ownMethodEnv(toplevel(), classes::zephyl_display_SimpleButton,
                                           methods::zephyl_display_SimpleButton_private__updateButton);
    int32_t count = 0;
    for (const SObject* child = node->firstChild(); child; child = child->nextSibling())
        ++count;
    for (int32_t i = 0; i < count; ++i) {
        SObject* first = node->firstChild();
        if (!first)
            break;
        EventRaising::reported(this, [&] { ChildRemoval::removeDisplayObject(first, true); });
    }
    DisplayObjectObject* shown = objectOfState(state);
    if (!shown)
        return;
    EventRaising::reported(this, [&] {
        DisplayObjectContainerObject::insertChild(this, shown, 0, env);
        if (isApiInstance(shown->toAtom(), classes::zephyl_display_DisplayObjectContainer, toplevel()))
            DisplayObjectContainerObject::restartMovieClips(static_cast<DisplayObjectContainerObject*>(shown), env);
    });
}

// ---- Natives ------------------------------------------------------------------------

void SimpleButtonObject::updateButton(SimpleButtonObject* self, razuvez::MethodEnv* env)
{
    if (SObject* node = self->displayNode())
        toplevelOf(env)->playerCore()->player()->setButtonState(node, kButtonUp, false);
}

bool SimpleButtonObject::getUseHandCursor(SimpleButtonObject* self, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    return !node || node->getScriptBoolProperty(SObject::ScriptBool::kUseHandCursor, true);
}

void SimpleButtonObject::setUseHandCursor(SimpleButtonObject* self, bool value, razuvez::MethodEnv*)
{
    self->setButtonVariable(kUseHandCursor, value);
}

bool SimpleButtonObject::getEnabled(SimpleButtonObject* self, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    return !node || node->getScriptBoolProperty(SObject::ScriptBool::kEnabled, true);
}

void SimpleButtonObject::setEnabled(SimpleButtonObject* self, bool value, razuvez::MethodEnv*)
{
    self->setButtonVariable(kEnabled, value);
}

bool SimpleButtonObject::getTrackAsMenu(SimpleButtonObject* self, razuvez::MethodEnv*)
{
    return self->trackAsMenuVariable();
}

void SimpleButtonObject::setTrackAsMenu(SimpleButtonObject* self, bool value, razuvez::MethodEnv*)
{
    self->setButtonVariable(kTrackAsMenu, value);
}

razuvez::Atom SimpleButtonObject::getSoundTransform(SimpleButtonObject*, razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = toplevelOf(env);
    return newSoundTransform(toplevel, toplevel->playerCore()->player()->sound().buttonTransform);
}

void SimpleButtonObject::setSoundTransform(SimpleButtonObject*, razuvez::VmObject* transform, razuvez::MethodEnv* env)
{
    requireArgument(transform, "sndTransform", env);
    PlayerToplevel* toplevel = toplevelOf(env);
    toplevel->playerCore()->player()->sound().buttonTransform = soundXformFromTransform(toplevel, transform->toAtom());
}

} // namespace coreplayer::api
