/*
 * Carries script calls on icons over to platform peers and keeps the script objects those icons
 * refer to. Image icons turn a script array into bitmap cores for the peer and build a new array
 * when asked for them back, while a window's icon keeps the array itself and tells its peer that
 * it changed. A peer may be absent: sizes are then 0, and some setters return before checking
 * their argument. Objects held in slots are written through the collector's barrier, marked in
 * gcTrace and released in the destructor.
 */
#include "api/desktop/IconObject.h"

#include <cstring>
#include <string>

#include "api/ApiIndices.h"
#include "api/display/BitmapObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrWrongType = 2005;
constexpr int32_t kErrBufferTooBig = 3670;
// The tray's icons take fewer images than 2^29 - 1.
constexpr uint32_t kMostTrayBitmaps = (1u << 29) - 1;

// The pixels an element of an image list stands for: a Bitmap its
// BitmapData's.
BitmapDataCore* bitmapCoreOf(razuvez::Atom element, razuvez::MethodEnv* env)
{
    // An element of another class, a Bitmap without BitmapData and a BitmapData without a core all
    // end in the same ArgumentError, so the caller never receives nullptr.
    razuvez::Toplevel* toplevel = env->toplevel();
    BitmapDataObject* data = nullptr;
    if (isApiInstance(element, classes::zephyl_display_Bitmap, toplevel))
        data = BitmapObject::getBitmapData(static_cast<BitmapObject*>(razuvez::atomObject(element)), env);
    else if (isApiInstance(element, classes::zephyl_display_BitmapData, toplevel))
        data = static_cast<BitmapDataObject*>(razuvez::atomObject(element));
    if (!data || !data->core()) {
        razuvez::VmCore* core = env->core();
        throwErrorOf(env, razuvez::Toplevel::kArgumentErrorClass, kErrWrongType, core->internCString("0"),
                     core->internCString("BitmapData"));
    }
    return data->core();
}

} // namespace

int32_t IconObject::width(IconObject* self, razuvez::MethodEnv*)
{
    return self->iconPeer() ? self->iconPeer()->width() : 0;
}

int32_t IconObject::height(IconObject* self, razuvez::MethodEnv*)
{
    return self->iconPeer() ? self->iconPeer()->height() : 0;
}

ImageIconObject::ImageIconObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : IconObject(dispatchTable, delegate)
{
}

// The slot is reference counted, so its count is given back here.
ImageIconObject::~ImageIconObject() { TVgc::GC::clearRCSlot(&m_menu); }

bool ImageIconObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    IconObject::gcTrace(gc, cursor);
    // Marks the menu as still in use, after the base class has marked its own references.
    gc->markReference(m_menu);
    return false;
}

// The limit is exclusive, so here only a length of 4294967295 is refused.
uint32_t ImageIconObject::mostBitmaps() const { return UINT32_MAX; }

// Without a peer nothing is checked, and even a null list passes silently.
void ImageIconObject::setBitmaps(ImageIconObject* self, razuvez::ArrayObject* bitmaps, razuvez::MethodEnv* env)
{
    ImageIconPeer* peer = self->imagePeer();
    if (!peer)
        return;
    requireArgument(bitmaps, "bitmaps", env);
    const uint32_t count = bitmaps->getLength();
    // For a tray icon 536870910 images pass and 536870911 are refused.
    if (count >= self->mostBitmaps())
        throwErrorOf(env, razuvez::Toplevel::kArgumentErrorClass, kErrBufferTooBig);
    // The list is the icon's own, not this frame's: a script error leaves
    // the frame without running destructors.
    std::vector<BitmapDataCore*>& cores = self->m_handedBitmaps;
    // Empties what an earlier call may have left behind when a bad element ended it midway.
    cores.clear();
    cores.reserve(count);
    for (uint32_t index = 0; index < count; ++index)
        cores.push_back(bitmapCoreOf(bitmaps->getByIndex(index), env));
    // Reached only once every element has proved valid, so a bad list leaves the peer's images as
    // they were.
    peer->setBitmaps(cores);
    cores.clear();
}

// The array is new on each call, so changing it does not change the icon. Without a peer it is
// empty.
razuvez::ArrayObject* ImageIconObject::bitmaps(ImageIconObject* self, razuvez::MethodEnv* env)
{
    razuvez::ArrayObject* answer = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    if (ImageIconPeer* peer = self->imagePeer()) {
        uint32_t index = 0;
        for (BitmapDataCore* core : peer->bitmaps())
            answer->setIndexed(index++, BitmapDataObject::createForCore(env->toplevel(), core)->toAtom());
    }
    return answer;
}

// Without a peer the menu is not remembered either, unlike a tray's tooltip.
void ImageIconObject::setMenu(ImageIconObject* self, MenuObject* menu, razuvez::MethodEnv*)
{
    ImageIconPeer* peer = self->imagePeer();
    if (!peer)
        return;
    // The slot holds the menu object, as the peer receives just a raw pointer from it.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_menu, menu);
    peer->setMenu(menu ? menu->platformMenu().get() : nullptr);
}

void DockIconObject::bounce(DockIconObject* self, razuvez::String* priority, razuvez::MethodEnv* env)
{
    if (!self->m_peer)
        return;
    requireArgument(priority, "value", env);
    // The match is exact: "critical" gives true, while "Critical" or another word gives false
    // without an error.
    self->m_peer->bounce(std::strcmp(razuvez::StringUtf8View(priority).c_str(), "critical") == 0);
}

SystemTrayIconObject::~SystemTrayIconObject() { TVgc::GC::clearRCSlot(&m_tooltip); }

bool SystemTrayIconObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ImageIconObject::gcTrace(gc, cursor);
    gc->markReference(m_tooltip);
    return false;
}

uint32_t SystemTrayIconObject::mostBitmaps() const { return kMostTrayBitmaps; }

void SystemTrayIconObject::setTooltip(SystemTrayIconObject* self, razuvez::String* tooltip, razuvez::MethodEnv*)
{
    // Kept even when there is no peer.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_tooltip, tooltip);
    if (self->m_peer) {
        const razuvez::StringUtf16View text(tooltip);
        // Copied by length, so a zero character inside the text does not cut it short.
        self->m_peer->setTooltip(std::u16string(text.c_str(), size_t(text.length())));
    }
}

NativeWindowIconObject::~NativeWindowIconObject() { TVgc::GC::clearRCSlot(&m_bitmaps); }

bool NativeWindowIconObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    IconObject::gcTrace(gc, cursor);
    gc->markReference(m_bitmaps);
    return false;
}

void NativeWindowIconObject::setBitmaps(NativeWindowIconObject* self, razuvez::ArrayObject* bitmaps,
                                        razuvez::MethodEnv*)
{
    // Keeps the caller's array, not a copy, and checks no element here. The peer hears of an
    // assignment, not of later changes made inside the array.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_bitmaps, bitmaps);
    if (self->m_peer)
        self->m_peer->bitmapsChanged();
}

} // namespace coreplayer::api
