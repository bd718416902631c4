/*
 * Shows a bitmap data through a display node and keeps the two tied together. Construction passes
 * through bindBitmapNode, which picks what to show from a node the player placed or from the
 * symbol linked to the object's class, and then through ctor, which applies the script's
 * arguments. Both go through setBitmapData, which stores the counted field and binds the node's
 * record to the data's core, making a node first when there is none. Pixel snapping and smoothing
 * live in that binding and not in this object, so without a node there is nowhere to keep them.
 */
#include "api/display/BitmapObject.h"

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/BitmapFillBinding.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

// Raised when a symbol's core has no valid surface, and also when the player is already tearing
// down.
constexpr int32_t kErrOutOfMemory = 1000;
constexpr int32_t kErrNotAcceptedValue = 2008;
constexpr int32_t kErrNotABitmapSymbol = 2079;

constexpr int32_t kTwipsPerPixel = 20;

// Interned constant strings of the pixel snapping names.
constexpr int32_t kAutoName = 305;
constexpr int32_t kAlwaysName = 306;
constexpr int32_t kNeverName = 307;

// A bitmap symbol's class is made as a bitmap data of this size.
constexpr int32_t kSymbolInstanceSide = 1;

PlayerVmCore* playerCoreOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel())->playerCore(); }

// (0, 0) to the size in twips; a side of 0 or less runs from it to 0.
SRECT boundsOfSize(int32_t width, int32_t height)
{
    // The rectangle lists left, right, top, bottom. A size of 100 by 50 gives 0, 2000, 0, 1000; a
    // width of -3 gives right = -60 and so runs from -60 to 0, which keeps the left edge from
    // passing the right one.
    const int32_t right = width * kTwipsPerPixel;
    const int32_t bottom = height * kTwipsPerPixel;
    return SRECT{width > 0 ? 0 : right, width > 0 ? right : 0, height > 0 ? 0 : bottom, height > 0 ? bottom : 0};
}

// An empty core made to show null that nothing came to hold.
void releaseUnheld(BitmapDataCore& core)
{
    // The count is tested because callers also pass the core of a real bitmap data here, and a
    // core that something holds must survive.
    if (core.refCount() == 0)
        delete &core;
}

// Never returns, so callers may use the record or symbol they tested right after the check.
[[noreturn]] void throwNotABitmapSymbol(razuvez::MethodEnv* env)
{
    env->toplevel()->throwTypeError(kErrNotABitmapSymbol);
}

// A new BitmapData of the class, as a bitmap symbol's linked class is made.
BitmapDataObject* newSymbolInstance(razuvez::ClassClosure* linked, razuvez::MethodEnv* env)
{
    // The first slot is the class itself, so the count passed to construct is 2, for the two
    // sides, and not 3.
    razuvez::Atom argv[3] = {linked->toAtom(), razuvez::intAtom(kSymbolInstanceSide),
                             razuvez::intAtom(kSymbolInstanceSide)};
    const razuvez::Atom made = linked->construct(2, argv);
    auto* bitmapDataClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_display_BitmapData));
    // The linked class comes from content, so its instance has to pass as a BitmapData before the
    // static cast below may treat it as one.
    const razuvez::Atom coerced = bitmapDataClass->coerce(made);
    return razuvez::isObjectAtom(coerced) ? static_cast<BitmapDataObject*>(razuvez::atomObject(coerced)) : nullptr;
}

} // namespace

BitmapObject::~BitmapObject()
{
    // The field is stored through the counting write barrier, so its count has to be given back
    // here.
    TVgc::GC::clearRCSlot(&m_bitmapData);
}

razuvez::VmObject* BitmapObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes past the native object hold the slots that the script class and its
    // subclasses declare, so the amount depends on the class being made.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        BitmapObject(table, classObject->prototype());
}

bool BitmapObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    DisplayObjectObject::gcTrace(gc, cursor);
    // Being counted does not replace tracing: the collector must still reach the bitmap data
    // through this object.
    gc->markReference(m_bitmapData);
    return false;
}

void BitmapObject::bindBitmapNode(razuvez::MethodEnv* env)
{
    // The field starts empty so that ctor, which tests it later, sees only what the steps below
    // found.
    TVgc::GC::clearRCSlot(&m_bitmapData);
    if (displayNode())
        showTimelineBitmap(env);
    else
        showSymbolOfClass(env);
}

void BitmapObject::showTimelineBitmap(razuvez::MethodEnv* env)
{
    const SCharacter* record = displayNode()->character();
    if (!record || record->kind != SCharacter::kBitmapWrapper) {
        // The object lets go of the node before the throw, so a failed construction does not leave
        // the two bound.
        unbindDisplayNode();
        throwNotABitmapSymbol(env);
    }
    SCharacter* bitmap = record->wrappedBitmap;
    // A wrapper record with no bitmap in it is valid and shows as an empty bitmap.
    if (!bitmap) {
        setBitmapData(nullptr, env);
        return;
    }
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    // A linked class wins over the plain symbol: its constructor runs, and the instance it makes
    // supplies the pixels. Without one, a core is made straight from the bitmap character.
    if (razuvez::ClassClosure* linked = toplevel->classForSymbol(bitmap)) {
        setBitmapData(newSymbolInstance(linked, env), env);
        return;
    }
    auto* core = new BitmapDataCore(*playerCoreOf(env)->player(), *bitmap);
    setBitmapData(BitmapDataObject::createForCore(toplevel, core), env);
}

void BitmapObject::showSymbolOfClass(razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    // Asking for any kind finds a linked symbol that is no bitmap too, so it is refused below
    // instead of passing for a class with no symbol.
    SCharacter* symbol = toplevel->findSymbolForClass(traits(), PlayerToplevel::kAnyKind);
    if (!symbol) {
        setBitmapData(nullptr, env);
        return;
    }
    if (symbol->kind != SCharacter::kBitmap)
        throwNotABitmapSymbol(env);
    CorePlayer& player = *playerCoreOf(env)->player();
    auto* core = new BitmapDataCore(player, *symbol);
    if (!core->hasValidSurface() || player.life().tearingDown) {
        core->removeBinding(nullptr);
        env->toplevel()->throwError(kErrOutOfMemory);
    }
    setBitmapData(BitmapDataObject::createForCore(toplevel, core), env);
}

// Stores the data, finds its core and then makes a node or rebinds the present one. The object may
// end up with a node that shows something else or with no node at all; the field keeps the data in
// both cases.
void BitmapObject::setBitmapData(BitmapDataObject* data, razuvez::MethodEnv* env)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_bitmapData, data);
    // Null data still needs a core, because a record is bound to a core and takes its bounds from
    // it; a fresh empty one is made here and belongs to nobody until a binding takes it.
    BitmapDataCore& core = data ? data->validCore(env) : *new BitmapDataCore(*playerCoreOf(env)->player());
    SObject* node = displayNode();
    if (!node) {
        if (SObject* made = createNode(core, env))
            bindDisplayNode(made);
        return;
    }
    SCharacter* record = node->character();
    // Only a bitmap wrapper record can take the binding. On another kind the node stays as it is,
    // and a core made just above for null has to be released.
    if (!record || record->kind != SCharacter::kBitmapWrapper) {
        releaseUnheld(core);
        return;
    }
    node->setDirty(SObject::kChanged);
    bindRecord(*record, node, core);
}

SObject* BitmapObject::createNode(BitmapDataCore& core, razuvez::MethodEnv* env)
{
    PlayerVmCore* playerCore = playerCoreOf(env);
    SCharacter* record = playerCore->newCallingMovieBitmapRecord();
    if (!record) {
        releaseUnheld(core);
        return nullptr;
    }
    // The record is bound before its node exists, since the node is made from the record; the
    // owner is therefore null here and filled in once the node is there.
    bindRecord(*record, nullptr, core);
    SObject* node = playerCore->createDisplayObjectForClass(this, record, nullptr);
    if (!node) {
        // By now the record carries a binding to the core, so it is the record that is destroyed
        // here and not the core directly.
        SCharacter::destroy(record);
        return nullptr;
    }
    record->bitmapBinding->setOwner(node);
    playerCore->player()->gpu().cachesInUse = true;
    return node;
}

void BitmapObject::bindRecord(SCharacter& record, SObject* owner, BitmapDataCore& core)
{
    record.bounds = record.edgeBounds = boundsOfSize(core.getWidth(), core.getHeight());
    BitmapFillBinding* old = record.bitmapBinding;
    // The new binding is made before the old one is released, so when the same core is shown again
    // it is not left without a binding in between.
    record.bitmapBinding = BitmapFillBinding::create(core, owner, &record);
    if (old)
        old->release();
}

// Null when the node, its record or the record's binding is missing. The getters then answer null
// or false, and the setters change nothing.
BitmapFillBinding* BitmapObject::binding() const
{
    const SObject* node = displayNode();
    const SCharacter* record = node ? node->character() : nullptr;
    return record ? record->bitmapBinding : nullptr;
}

void BitmapObject::ctor(BitmapObject* self, BitmapDataObject* bitmapData, razuvez::String* pixelSnapping,
                        bool smoothing, razuvez::MethodEnv* env)
{
    // A null argument must not wipe out a bitmap that bindBitmapNode found. Null with an empty
    // field does go on, so the object still tries to get a node with an empty bitmap.
    if (bitmapData || !self->m_bitmapData)
        self->setBitmapData(bitmapData, env);
    // Both settings are written into the current binding, so they have to follow setBitmapData,
    // which replaces it.
    setPixelSnapping(self, pixelSnapping, env);
    setSmoothing(self, smoothing, env);
}

BitmapDataObject* BitmapObject::getBitmapData(BitmapObject* self, razuvez::MethodEnv*)
{
    return self->m_bitmapData;
}

void BitmapObject::setBitmapDataProperty(BitmapObject* self, BitmapDataObject* bitmapData, razuvez::MethodEnv* env)
{
    self->setBitmapData(bitmapData, env);
}

razuvez::String* BitmapObject::getPixelSnapping(BitmapObject* self, razuvez::MethodEnv* env)
{
    const BitmapFillBinding* binding = self->binding();
    if (!binding)
        return nullptr;
    switch (binding->pixelSnapping()) {
    case BitmapFillBinding::kSnapNever:
        return playerCoreOf(env)->constantString(kNeverName);
    case BitmapFillBinding::kSnapAlways:
        return playerCoreOf(env)->constantString(kAlwaysName);
    default:
        return playerCoreOf(env)->constantString(kAutoName);
    }
}

void BitmapObject::setPixelSnapping(BitmapObject* self, razuvez::String* pixelSnapping, razuvez::MethodEnv* env)
{
    // The null test comes first, so null raises its error even when there is no node.
    requireArgument(pixelSnapping, "pixelSnapping", env);
    BitmapFillBinding* binding = self->binding();
    if (!binding)
        return;
    PlayerVmCore* core = playerCoreOf(env);
    // Interning makes equal names the same object, which lets the comparisons below go by pointer.
    razuvez::String* name = core->internStringObject(pixelSnapping);
    if (name == getPixelSnapping(self, env))
        return;
    if (name == core->constantString(kNeverName))
        binding->setPixelSnapping(BitmapFillBinding::kSnapNever);
    else if (name == core->constantString(kAlwaysName))
        binding->setPixelSnapping(BitmapFillBinding::kSnapAlways);
    else if (name == core->constantString(kAutoName))
        binding->setPixelSnapping(BitmapFillBinding::kSnapAuto);
    else
        env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "pixelSnapping");
    // Reached only when the mode really changed. A binding exists only through a node, so
    // displayNode cannot be null here.
    self->displayNode()->setDirty(SObject::kChanged);
}

bool BitmapObject::getSmoothing(BitmapObject* self, razuvez::MethodEnv*)
{
    const BitmapFillBinding* binding = self->binding();
    return binding && binding->smoothing();
}

void BitmapObject::setSmoothing(BitmapObject* self, bool smoothing, razuvez::MethodEnv*)
{
    BitmapFillBinding* binding = self->binding();
    // Setting the same value again leaves the node unmarked, so it causes no needless redraw.
    if (!binding || binding->smoothing() == smoothing)
        return;
    binding->setSmoothing(smoothing);
    self->displayNode()->setDirty(SObject::kChanged);
}

} // namespace coreplayer::api
