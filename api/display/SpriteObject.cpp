/*
 * Gives a script sprite its display node and carries its properties over to that node, the
 * player's pointer input and the timeline's sound state. bindSpriteNode finds or makes the node
 * and checks its character; bindNamedChildren then gives the node's children their script objects
 * and ties the named ones to properties. The drag and sound natives look the node up on each call
 * and tolerate its absence. The sound mix belongs to a ScriptThread, so ownTimeline decides
 * whether that thread is really this node's own, and the character check relies on the same test.
 */
#include "api/display/SpriteObject.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>

#include "api/ApiIndices.h"
#include "api/geom/RectangleObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PointerInput.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptThread.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/CodeContext.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCList.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNullParameter = 2007;
// Content of the oldest compatibility level lets a sprite class show a
// shape's record.
constexpr uint64_t kRefusesShapeAsSprite = uint64_t(1) << 6;
// Drag bounds are kept in twips: pixels beyond this would not fit.
constexpr double kDragPixelLimit = 107374182;

PlayerToplevel* toplevelOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }

// Toward zero; NaN is 0 and the edge stays where twips can hold it.
int32_t wholeDragPixels(double value)
{
    // NaN has to be caught before the clamp: fmin and fmax drop a NaN operand, so it would come
    // out as the upper limit, not as 0.
    if (std::isnan(value))
        return 0;
    // The clamp comes before the cast because casting a double outside the int32_t range is
    // undefined. At 20 twips a pixel the limit gives 2147483640, just inside 32 bits. An edge at
    // -3.7 becomes -3.
    return static_cast<int32_t>(std::trunc(std::fmax(-kDragPixelLimit, std::fmin(kDragPixelLimit, value))));
}

// Toward zero, NaN as 0, held in 32 bits.
int32_t wholePercent(double fraction)
{
    // A gain of 0.555 becomes 55.5 and is kept as 55, so script reads back 0.55.
    const double percent = fraction * 100;
    if (std::isnan(percent))
        return 0;
    // Both 32-bit limits are exact as doubles, so after the clamp the cast is defined even for an
    // infinite gain, which ends at INT32_MAX or INT32_MIN.
    return static_cast<int32_t>(std::trunc(std::fmax(INT32_MIN, std::fmin(INT32_MAX, percent))));
}

// The edges of a drag in whole pixels. They count only when given is true, which keeps "no bounds"
// apart from an empty rectangle at the origin, where the edges are zero as well.
struct DragBounds {
    bool given = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

DragBounds dragBoundsOf(const RectangleObject* bounds)
{
    if (!bounds)
        return {};
    // Right and bottom are truncated from the sum, not from the width or height alone. With x 0.6
    // and width 1.6 the right edge is 2, from 2.2; truncating each part first would give 1.
    return {true, wholeDragPixels(bounds->x()), wholeDragPixels(bounds->y()),
            wholeDragPixels(bounds->x() + bounds->width()), wholeDragPixels(bounds->y() + bounds->height())};
}

// The mix's five gains by their names on the script object, in the
// record's fields.
struct GainField {
    const char* name;
    // A pointer to member, so that one loop can read or write whichever field the entry names.
    int32_t SoundXform::*field;
};
// The getter and the setter of soundTransform both walk this table, so an entry added here is read
// and written alike. Its order is also the order in which the script object's properties are
// accessed.
constexpr GainField kGainFields[] = {
    {"volume", &SoundXform::volume},           {"leftToLeft", &SoundXform::leftToLeft},
    {"leftToRight", &SoundXform::leftToRight}, {"rightToRight", &SoundXform::rightToRight},
    {"rightToLeft", &SoundXform::rightToLeft},
};

// The compatibility record of the innermost movie code that runs, else the core's own.
PlayerCompatibilityFlags* callingCodeFlags(razuvez::VmCore* core)
{
    razuvez::CodeContext* context = core->findCodeContext();
    return static_cast<PlayerCompatibilityFlags*>(context ? context->compatibilityFlags()
                                                          : core->currentContextFlags());
}

// A child whose construction raises is reported and stays without a script
// object; its siblings and its parent go on.
bool constructReporting(SObject* child, PlayerVmCore* core)
{
    razuvez::TryFrame frame;
    frame.enter(core);
    // setjmp answers 0 on the way in and non-zero when an error jumps back here. child and core
    // are not changed after it, so they still hold their values on the second return; a local
    // changed inside the branch would not be sure to.
    if (setjmp(frame.jmpbuf()) == 0) {
        const bool made = child->constructScriptObject();
        // The frame must be left on both paths, since its jump buffer is no use once this function
        // has returned.
        frame.leave();
        return made;
    }
    // The record is fetched while the frame is still entered, and the report goes out only after
    // the frame has been left. The false that follows makes bindNamedChildren skip the name
    // binding of this child.
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    core->reportUncaughtError(record, nullptr);
    return false;
}

// A node's thread may belong to another node, so the thread must point back at this one to count.
// Null comes back for a null node, a node without a thread, and a thread that shows a different
// node.
ScriptThread* ownTimeline(const SObject* node)
{
    ScriptThread* thread = node ? node->thread() : nullptr;
    return thread && thread->displayNode() == node ? thread : nullptr;
}

} // namespace

razuvez::VmObject* SpriteObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is what the class's traits need beyond the native part, so a subclass with
    // more members gets a larger object. With a total of 200 and a native size of 160, 40 bytes
    // are added behind the C++ object.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SpriteObject(table, classObject->prototype());
}

bool SpriteObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    GraphicsOwnerObject<DisplayObjectContainerObject>::gcTrace(gc, cursor);
    // The hit area is marked here because the base class does not know of it. Another collector
    // pointer added to this class needs its own mark, or its object could be collected while still
    // in use.
    gc->markReference(m_hitArea);
    return false;
}

// ---- Construction -----------------------------------------------------------------

void SpriteObject::bindSpriteNode(razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = toplevelOf(env);
    PlayerVmCore* core = toplevel->playerCore();
    SObject* node = displayNode();
    if (!node) {
        SCharacter* bound = toplevel->findSymbolForClass(traits(), SCharacter::kSprite);
        node = core->createDisplayObjectForClass(this, bound, nullptr);
        if (!node)
            return;
        bindDisplayNode(node);
    }
    // A node that was already there and one just made pass through the same check.
    if (showsSprite(node))
        return;
    // The node is marked as a sprite before the abort below, and so is its character if the
    // timeline is the node's own; a character reached through another node's timeline is left as
    // it is.
    node->setKind(SCharacter::kSprite);
    if (SCharacter* character = ownTimeline(node) ? node->character() : nullptr)
        character->kind = SCharacter::kSprite;
    core->abortOnInvalidSwf(toplevel);
}

bool SpriteObject::showsSprite(const SObject* node) const
{
    // The node is used without a null test, so the caller must have one, as bindSpriteNode does by
    // now.
    const SCharacter* character = node->character();
    if (!ownTimeline(node) || !character)
        return false;
    switch (character->kind) {
    case SCharacter::kSprite:
    case SCharacter::kMovieRoot:
    case SCharacter::kStagePlaceholder:
        return true;
    case SCharacter::kShape:
        // The answer depends on the movie code that is running at the time, not on the movie the
        // shape came from.
        return !callingCodeFlags(core())->hasPlayerFlag(kRefusesShapeAsSprite);
    default:
        return false;
    }
}

// The children are gathered first, in collector memory: a constructor may
// rearrange them, and a property store's error leaves through this frame.
void SpriteObject::bindNamedChildren(razuvez::MethodEnv* env)
{
    SObject* node = displayNode();
    if (!node)
        return;
    TVgc::GCList<SObject> children(node->collector(), 0);
    for (SObject* child = node->firstChild(); child; child = child->nextSibling())
        children.add(child);
    // Children that a constructor adds to the node during this loop are not in the gathered list
    // and are not visited.
    for (uint32_t i = 0; i < children.length(); ++i) {
        SObject* child = children.get(i);
        // Construction happens inside this condition and before the name test, so a child with a
        // generated name still gets its script object and only misses the property.
        if (child->getScriptObject() || !constructReporting(child, toplevelOf(env)->playerCore())
            || child->instanceNameGenerated())
            continue;
        // The child's constructor may have moved it elsewhere, and then it must not be bound as a
        // property of its new parent from here.
        if (child->parent() == node)
            child->bindToParentProperty();
    }
    // Reached only when the whole loop went through: without a node, or after an error from a
    // property store, the flag stays as it was.
    setDisplayFlag(kNamedChildrenBound, true);
}

// Goes through the virtual method, so a subclass's own binding runs when script calls the native.
void SpriteObject::constructChildren(SpriteObject* self, razuvez::MethodEnv* env) { self->bindNamedChildren(env); }

// ---- Button mode and variables -------------------------------------------------------

bool SpriteObject::getButtonMode(SpriteObject* self, razuvez::MethodEnv*) { return self->hasDisplayFlag(kButtonMode); }

void SpriteObject::setButtonMode(SpriteObject* self, bool value, razuvez::MethodEnv*)
{
    // Setting the value it already has must not reset the mouse state.
    if (self->hasDisplayFlag(kButtonMode) == value)
        return;
    self->setDisplayFlag(kButtonMode, value);
    if (DisplayList* list = self->broadcastDisplayList())
        list->resetMouseState();
}

bool SpriteObject::getUseHandCursor(SpriteObject* self, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    // With no value set on the node the answer is true; with no node it is false.
    return node && node->getScriptBoolProperty(SObject::ScriptBool::kUseHandCursor, true);
}

void SpriteObject::setUseHandCursor(SpriteObject* self, bool value, razuvez::MethodEnv*)
{
    self->setButtonVariable(kUseHandCursor, value);
}

SpriteObject* SpriteObject::getHitArea(SpriteObject* self, razuvez::MethodEnv*) { return self->m_hitArea; }

void SpriteObject::setHitArea(SpriteObject* self, SpriteObject* value, razuvez::MethodEnv*)
{
    // Stored through the barrier so that a collection in progress learns of the new reference;
    // null takes the hit area away. Unlike setButtonMode, this resets the mouse state even when
    // the value is the same.
    TVgc::GC::writeBarrier(self->gc(), self, &self->m_hitArea, value);
    if (DisplayList* list = self->broadcastDisplayList())
        list->resetMouseState();
}

// ---- Dragging ---------------------------------------------------------------------------

void SpriteObject::startDrag(SpriteObject* self, bool lockCenter, RectangleObject* bounds, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    if (!node)
        return;
    // The rectangle is read once into plain integers, so script may change it afterwards without
    // moving the bounds of this drag.
    const DragBounds edges = dragBoundsOf(bounds);
    node->player()->pointerInput().startDrag(node, lockCenter, edges.given, edges.left, edges.top, edges.right,
                                             edges.bottom);
}

void SpriteObject::stopDrag(SpriteObject* self, razuvez::MethodEnv*)
{
    if (SObject* node = self->displayNode())
        node->player()->pointerInput().stopDrag();
}

void SpriteObject::startTouchDrag(SpriteObject* self, int32_t touchPointId, bool lockCenter, RectangleObject* bounds,
                                  razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    if (!node)
        return;
    const DragBounds edges = dragBoundsOf(bounds);
    node->player()->pointerInput().startTouchDrag(touchPointId, node, lockCenter, edges.given, edges.left, edges.top,
                                                  edges.right, edges.bottom);
}

void SpriteObject::stopTouchDrag(SpriteObject* self, int32_t touchPointId, razuvez::MethodEnv*)
{
    if (SObject* node = self->displayNode())
        node->player()->pointerInput().stopTouchDrag(touchPointId);
}

razuvez::VmObject* SpriteObject::getDropTarget(SpriteObject* self, razuvez::MethodEnv*)
{
    SObject* node = self->displayNode();
    DisplayNode* target = node ? node->player()->pointerInput().dropTargetOf(node) : nullptr;
    // A target without a script object gives null, just as no target does. The node found is taken
    // to be an SObject without a check.
    return target ? static_cast<razuvez::VmObject*>(static_cast<SObject*>(target)->getScriptObject()) : nullptr;
}

// ---- Streaming sound -----------------------------------------------------------------------

razuvez::Atom SpriteObject::getSoundTransform(SpriteObject* self, razuvez::MethodEnv* env)
{
    razuvez::VmObject* transformClass = toplevelOf(env)->apiClass(classes::zephyl_media_SoundTransform);
    // The first slot holds the receiver, here the class itself; the count of 0 means that no
    // arguments follow.
    razuvez::Atom argv[1] = {transformClass->toAtom()};
    const razuvez::Atom made = transformClass->construct(0, argv);
    ScriptThread* timeline = ownTimeline(self->displayNode());
    // Without a timeline of its own the sprite answers a SoundTransform as its constructor left
    // it.
    if (!timeline)
        return made;
    const SoundXform& mix = timeline->streamSoundState()->transform;
    razuvez::Toplevel* toplevel = env->toplevel();
    // The divisor is a double on purpose: a stored 55 reads as 0.55, where integer division would
    // give 0.
    for (const GainField& gain : kGainFields)
        toplevel->setPublicProperty(made, self->core()->internCString(gain.name),
                                    self->core()->atomFromDouble((mix.*gain.field) / 100.0));
    return made;
}

void SpriteObject::setSoundTransform(SpriteObject* self, razuvez::VmObject* transform, razuvez::MethodEnv* env)
{
    // Null is refused before the timeline is looked up, so script gets the error even for a sprite
    // that has no timeline.
    if (!transform)
        env->toplevel()->throwTypeErrorName(kErrNullParameter, "soundTransform");
    ScriptThread* timeline = ownTimeline(self->displayNode());
    if (!timeline)
        return;
    // The mix is built aside and stored only after the loop, because reading or converting a
    // property can run script and raise. The timeline then keeps its old mix whole, not half
    // replaced.
    SoundXform mix;
    razuvez::Toplevel* toplevel = env->toplevel();
    for (const GainField& gain : kGainFields) {
        const razuvez::Atom value = toplevel->getPublicProperty(transform->toAtom(), self->core()->internCString(gain.name));
        mix.*gain.field = wholePercent(self->core()->convertToNumber(value));
    }
    timeline->streamSoundState()->transform = mix;
}

} // namespace coreplayer::api
