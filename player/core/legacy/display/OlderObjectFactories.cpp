/*
 * Builds the script objects that display natives return, by two routes. The construct methods push
 * arguments on the value stack and call a class by its path from the calling movie, then take the
 * result and bring the stack back to its former depth. Bitmap data objects are instead created
 * natively, given their core, and linked to a class found through the global object. Whoever
 * pushes on the stack must have it released on every path out, and a core handed in must end up
 * either attached or with its count dropped.
 */
#include "player/core/legacy/display/OlderObjectFactories.h"

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptValueStack.h"

namespace coreplayer {

namespace {

constexpr uint32_t kHiddenPermanent = 3;
constexpr double kFixedOne = 256.0;
// A double, so fractions survive the division: a translation of 30 twips becomes 1.5 pixels.
constexpr double kTwipsPerPixel = 20.0;

// One step along a chain of names. A null holder gives null, so calls can be nested and a missing
// step anywhere carries through to the end.
ScriptObject* objectMember(CorePlayer& player, ScriptObject* holder, const char* name)
{
    ScriptVariable* record = holder ? holder->findVariableByMovie(player.internAtom(name)) : nullptr;
    return record ? record->value.seen().asObject() : nullptr;
}

// The arguments already lie on the value stack, the first on top. The
// class is found along the calling movie's scope chain; a path that names
// nothing, or no function, leaves the result alone.
void constructPushed(NativeCallInfo& call, const char* classPath, int32_t count)
{
    CorePlayer& player = *call.player;
    ScriptValueStack& stack = player.actionLists().contexts.values();
    const ScriptAtom path = player.internAtom(classPath);
    ScriptAtom found = ScriptAtom::undefined();
    if (!player.getPathVariable(call.movie, path, found) || !found.asObject()) {
        // No call has taken the arguments yet, so they are removed here.
        stack.release(count);
        return;
    }
    // The depth beneath the arguments, taken before the call. With 10 values in use and 4
    // arguments it is 6, and everything above 6 is released afterwards, whatever number of values
    // the call left.
    const int32_t below = stack.used() - count;
    LegacyCalls::callFunction(player, nullptr, path, count, true, nullptr, call.movie);
    // An aborting player leaves the arguments where they were: nothing was made.
    if (player.life().aborting) {
        stack.release(stack.used() - below);
        return;
    }
    // The object made is the top value. It is read before the release, and an undefined one does
    // not overwrite the call's result.
    if (stack.used() > below) {
        const ScriptAtom made = stack.fromTop(0);
        if (!made.isUndefined())
            call.result = made;
        stack.release(stack.used() - below);
    }
    // Reached only after a call that did not abort, with the stack already restored and the result
    // stored.
    player.debuggerSafePoint(CorePlayer::kSafePointAfterOlderEngineCall);
}

} // namespace

void OlderObjectFactories::construct(NativeCallInfo& call, const char* classPath,
                                     std::initializer_list<double> arguments)
{
    // Pushed from last to first so that the first argument ends on top, as constructPushed
    // expects: x, y, width, height go on as height, width, y, x. An empty list pushes nothing and
    // gives a count of 0.
    for (const double* last = arguments.end(); last != arguments.begin();)
        pushNumber(*call.player, *--last);
    constructPushed(call, classPath, int32_t(arguments.size()));
}

void OlderObjectFactories::construct(NativeCallInfo& call, const char* classPath, ScriptAtom argument)
{
    call.player->actionLists().contexts.values().push(argument);
    constructPushed(call, classPath, 1);
}

void OlderObjectFactories::makeRectangle(NativeCallInfo& call, int32_t x, int32_t y, int32_t width, int32_t height)
{
    construct(call, kRectangleClass, {double(x), double(y), double(width), double(height)});
}

void OlderObjectFactories::makeMatrix(NativeCallInfo& call, const MATRIX& matrix)
{
    // The order of the six values is the order of the class constructor's arguments, so it must
    // not change.
    construct(call, kMatrixClass,
              {MATRIX::getA(matrix), MATRIX::getB(matrix), MATRIX::getC(matrix), MATRIX::getD(matrix),
               matrix.tx / kTwipsPerPixel, matrix.ty / kTwipsPerPixel});
}

void OlderObjectFactories::makeColorTransform(NativeCallInfo& call, const ColorTransform& transform)
{
    // The four multipliers come first, then the four offsets, each in the order red, green, blue,
    // alpha. A multiplier of 256 becomes 1.0 and one of 128 becomes 0.5.
    construct(call, kColorTransformClass,
              {transform.red.multiplier / kFixedOne, transform.green.multiplier / kFixedOne,
               transform.blue.multiplier / kFixedOne, transform.alpha.multiplier / kFixedOne,
               double(transform.red.offset), double(transform.green.offset), double(transform.blue.offset),
               double(transform.alpha.offset)});
}

// Each number may take a collector cell: the array waits on the value
// stack, where the collector sees it, until it is full.
ScriptAtom OlderObjectFactories::makeNumberArray(CorePlayer& player, const float* values, int32_t count)
{
    const ScriptAtom array = ScriptAtom::newArray(player);
    ScriptObject* holder = array.asObject();
    ScriptValueStack& stack = player.actionLists().contexts.values();
    stack.push(array);
    // A count of 0 or less gives an empty array. The loop has no early exit, so the release below
    // pairs with the push.
    for (int32_t i = 0; holder && i < count; ++i)
        holder->push(ScriptAtom::fromDouble(player, values[i]), 0);
    stack.release(1);
    return array;
}

bool OlderObjectFactories::findGlobalClass(CorePlayer& player, const char* package, const char* name,
                                           ScriptObject*& classObject, ScriptObject*& prototype)
{
    ScriptObject* global = LegacyGlobalObject::current(player);
    classObject = objectMember(player, objectMember(player, objectMember(player, global, "zephyl"), package), name);
    prototype = objectMember(player, classObject, "prototype");
    // On false one or both outputs may be null, so callers must test the return value before they
    // dereference either to call linkToClass.
    return classObject && prototype;
}

void OlderObjectFactories::linkToClass(CorePlayer& player, ScriptObject& object, ScriptObject& classObject,
                                       ScriptObject& prototype)
{
    object.setVariable(player.internAtom("constructor"), classObject.toAtom(), kHiddenPermanent);
    object.setPrototype(prototype.toAtom(), kHiddenPermanent);
}

void OlderObjectFactories::makeBitmapDataObject(NativeCallInfo& call, BitmapDataCore* core)
{
    CorePlayer& player = *call.player;
    ScriptObject* classObject = nullptr;
    ScriptObject* prototype = nullptr;
    // The class is looked up before anything is made. The caller has already given up its count on
    // the core, so both failing exits have to drop it.
    if (!findGlobalClass(player, "display", "BitmapData", classObject, prototype)) {
        call.result = ScriptAtom::undefined();
        if (core)
            core->removeBinding(nullptr);
        return;
    }
    const ScriptAtom made = ScriptAtom::newObject(player);
    ScriptObject* object = made.asObject();
    // Unlike a missing class, this failure leaves the call's result as it was.
    if (!object) {
        if (core)
            core->removeBinding(nullptr);
        return;
    }
    attachBitmapData(player, *object, core);
    linkToClass(player, *object, *classObject, *prototype);
    call.result = made;
}

void OlderObjectFactories::attachBitmapData(CorePlayer&, ScriptObject& object, BitmapDataCore* core)
{
    // The kind, the core and the destructor belong together: bitmapDataOf casts by the kind, and
    // the destructor drops the count taken over here. A null core is accepted and makes an object
    // without bitmap data.
    object.setKind(kBitmapDataKind);
    object.setNativeData(core);
    object.setNativeDataDestructor(destroyBitmapData);
    if (core)
        core->setReportsMemory(true);
}

BitmapDataCore* OlderObjectFactories::bitmapDataOf(ScriptAtom value)
{
    ScriptObject* object = value.asObject();
    if (!object || object->kind() != kBitmapDataKind)
        return nullptr;
    // Also null for a BitmapData object that was attached without a core.
    return static_cast<BitmapDataCore*>(object->nativeData());
}

void OlderObjectFactories::pushNumber(CorePlayer& player, double x)
{
    player.actionLists().contexts.values().push(ScriptAtom::fromDouble(player, x));
}

void OlderObjectFactories::destroyBitmapData(ScriptObject*, void* nativeData)
{
    auto* core = static_cast<BitmapDataCore*>(nativeData);
    if (!core)
        return;
    // Memory reporting is switched off while the object still holds its count. Dropping the count
    // comes last, because the core must not be used after that.
    core->setReportsMemory(false);
    core->removeBinding(nullptr);
}

} // namespace coreplayer
