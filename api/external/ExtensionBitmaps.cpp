// The extension interface's bitmaps: an acquired BitmapData's pixels are
// the extension's, locked, until it releases them or its call returns;
// meanwhile the functions that may run script answer ZRE_ILLEGAL_STATE.

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/external/ExtensionBitmapLock.h"
#include "api/external/ExtensionInterfaceCall.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/VmObject.h"

using coreplayer::api::BitmapDataObject;
using coreplayer::api::ExtensionBitmapLock;
using coreplayer::api::ExtensionContextObject;
using coreplayer::api::InterfaceCall;
using razuvez::Atom;

namespace {

constexpr auto kBitmaps = ExtensionContextObject::Acquired::kBitmapData;

// The BitmapData a handle names: 2 for a handle not valid in the call, 3
// for any other value, 4 when the check raised.
ZREResult bitmapOf(ExtensionContextObject* context, ZREObject object, BitmapDataObject*& bitmap)
{
    if (!context->isValidHandle(object))
        return ZRE_INVALID_OBJECT;
    const Atom value = ExtensionContextObject::handleToValue(object);
    if (!razuvez::isObjectAtom(value))
        return ZRE_TYPE_MISMATCH;
    bool isBitmap = false;
    Atom thrown = razuvez::undefinedAtom;
    const bool checked = InterfaceCall::run(
        context,
        [&] {
            auto* bitmapClass = static_cast<razuvez::ClassClosure*>(
                coreplayer::PlayerToplevel::from(context->toplevel())
                    ->apiClass(coreplayer::api::classes::zephyl_display_BitmapData));
            isBitmap = razuvez::atomObject(value)->traits()->isSubtypeOf(bitmapClass->instanceTraits());
        },
        thrown);
    if (!checked)
        return ZRE_SCRIPT_ERROR;
    if (!isBitmap)
        return ZRE_TYPE_MISMATCH;
    bitmap = static_cast<BitmapDataObject*>(razuvez::atomObject(value));
    return ZRE_OK;
}

// The checks of invalidating and releasing: the bitmap must be acquired.
ZREResult acquiredBitmapOf(ZREObject object, ExtensionContextObject*& context, BitmapDataObject*& bitmap)
{
    context = InterfaceCall::current();
    if (!context)
        return ZRE_WRONG_THREAD;
    if (const ZREResult result = bitmapOf(context, object, bitmap); result != ZRE_OK)
        return result;
    return context->containsAcquired(kBitmaps, bitmap) ? ZRE_OK : ZRE_ILLEGAL_STATE;
}

} // namespace

extern "C" {

ZREResult ZREAcquireBitmapData(ZREObject object, ZREBitmapInfo* bitmapToSet)
{
    ExtensionContextObject* context = InterfaceCall::current();
    if (!context)
        return ZRE_WRONG_THREAD;
    if (!bitmapToSet)
        return ZRE_INVALID_ARGUMENT;
    BitmapDataObject* bitmap = nullptr;
    if (const ZREResult result = bitmapOf(context, object, bitmap); result != ZRE_OK)
        return result;
    if (!context->addAcquired(kBitmaps, bitmap))
        return ZRE_ILLEGAL_STATE;
    if (!ExtensionBitmapLock::lock(*bitmap)) {
        context->removeAcquired(kBitmaps, bitmap);
        return ZRE_ILLEGAL_STATE;
    }
    *bitmapToSet = ExtensionBitmapLock::describe(*bitmap);
    return ZRE_OK;
}

ZREResult ZREInvalidateBitmapDataRect(ZREObject object, int32_t x, int32_t y, int32_t width, int32_t height)
{
    ExtensionContextObject* context = nullptr;
    BitmapDataObject* bitmap = nullptr;
    if (const ZREResult result = acquiredBitmapOf(object, context, bitmap); result != ZRE_OK)
        return result;
    ExtensionBitmapLock::invalidate(*bitmap, x, y, width, height);
    return ZRE_OK;
}

ZREResult ZREReleaseBitmapData(ZREObject object)
{
    ExtensionContextObject* context = nullptr;
    BitmapDataObject* bitmap = nullptr;
    if (const ZREResult result = acquiredBitmapOf(object, context, bitmap); result != ZRE_OK)
        return result;
    ExtensionBitmapLock::unlock(*bitmap);
    context->removeAcquired(kBitmaps, bitmap);
    return ZRE_OK;
}

} // extern "C"
