/*
 * Gives scripts their view of a camera and copies its frames into bitmaps, byte arrays and
 * vectors. getCamera has the player's camera manager find the older object, links a new script
 * object to it and registers that object for the instance's events. Later calls look the instance
 * up again through the link, so no instance pointer is kept between calls. Most members check the
 * permission first and then read or set the device core. The pixel copies go through HeldFrame,
 * which locks the core and holds one buffer while its pixels are read.
 */
#include "api/media/CameraObject.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/VideoObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/display/graphics/BitmapDataPixels.h"
#include "api/events/EventRaising.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "host/uikit/DeviceProfile.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/media/camera/CameraInstanceManager.h"
#include "player/media/camera/CameraPixels.h"
#include "player/media/camera/CoreCamera.h"
#include "player/media/camera/PlatformCamera.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/UIntVectorObject.h"
#include "vm/core/StringUtf8View.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

// The machine whose camera scripts cannot use.
constexpr const char* kCameralessMachine = "iPad1,1";

// The newest frame while it is held for reading: nothing when the camera
// captures nothing.
class HeldFrame {
public:
    // The view is filled in only when every test below passes. Otherwise its pixel pointer stays
    // null, which is what ready() looks at.
    explicit HeldFrame(CoreCamera& core)
        : m_lock(core)
        , m_hold(core.buffers(), core.buffers().readIndex(), false)
    {
        const int32_t width = core.width();
        const int32_t height = core.height();
        const uint8_t* pixels = m_hold.held() ? core.buffers().data(m_hold.index()) : nullptr;
        // Negative sizes are raised to 0 before the cast, since -1 as a size_t would be a huge
        // number. A 640 by 480 frame needs 640 * 480 * 4 = 1228800 bytes.
        const size_t needed = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4;
        // The size test covers a buffer smaller than the core's present width and height. With a
        // core at 1280 by 720, which needs 3686400 bytes, a buffer of 1228800 is not offered for
        // reading.
        if (core.platform() && pixels && width > 0 && height > 0 && core.buffers().size(m_hold.index()) >= needed)
            m_frame = CameraFrameView{pixels, width, height, core.bytesPerPixel()};
    }

    bool ready() const { return m_frame.pixels != nullptr; }
    // The view points into the held buffer, so it must not be used after this HeldFrame is gone.
    const CameraFrameView& frame() const { return m_frame; }

private:
    // The order of these two members matters. They are constructed as declared, so the core is
    // locked before the read index is taken and its buffer held, and destroyed in reverse, so the
    // buffer is let go while the lock still stands.
    CoreCamera::LockScope m_lock;
    FrameBufferLock m_hold;
    CameraFrameView m_frame{nullptr, 0, 0, 0};
};

// Reads through rect, so callers check it for null first. The bounds are passed as both x values
// and then both y values, not corner by corner.
CameraRegion regionOf(const RectangleObject* rect, const CameraFrameView& frame)
{
    const SRECT bounds = rect->toIntegerRect();
    return cameraRegionFor(bounds.xmin, bounds.xmax, bounds.ymin, bounds.ymax, frame.width, frame.height);
}

} // namespace

CameraObject::CameraObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

// Gives back the count that link() took on the older object.
CameraObject::~CameraObject()
{
    TVgc::GC::clearRCSlot(&m_link);
}

razuvez::VmObject* CameraObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes are the part of an instance that lies beyond its native C++ size. With a
    // total of 120 and a native size of 96, 24 bytes are added.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        CameraObject(table, classObject->prototype());
}

// The link is a field of this class, so the base cannot mark it. A further collected pointer added
// to the class needs its own mark here.
bool CameraObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_link);
    return false;
}

// The store goes through the barrier so that the older object is counted. A plain assignment would
// leave the destructor giving back a count never taken.
void CameraObject::link(ScriptObject* object)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_link, object);
}

// Looked up anew on each call, so an instance the manager no longer knows comes back as null and
// not as a stale pointer. Callers must test the result.
CameraInstance* CameraObject::instance()
{
    return m_link ? playerOf(toplevel())->cameras().instanceForObject(m_link) : nullptr;
}

bool CameraObject::hearsActivity()
{
    return hasListenersFor(core()->internCString("activity"), false);
}

void CameraObject::dispatchActivity(bool activating)
{
    EventRaising::dispatchActivityEvent(this, core()->internCString("activity"), false, false, activating);
}

void CameraObject::dispatchVideoFrame()
{
    EventRaising::dispatchSimpleEvent(this, core()->internCString("videoFrame"), false, false);
}

// The status is the number of one of the core's constant strings, as in the static
// permissionStatus, and not a text or a flag.
void CameraObject::dispatchPermissionStatus(int32_t status)
{
    PlayerVmCore* vm = PlayerToplevel::from(toplevel())->playerCore();
    EventRaising::dispatchPermissionEvent(this, core()->internCString("permissionStatus"), false, false,
                                          vm->constantString(status));
}

// ---- Static members -------------------------------------------------------------------

razuvez::VmObject* CameraObject::getCamera(razuvez::ClassClosure*, razuvez::String* name, razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    const SecurityContext* context = callerContext(env->core());
    // Without a calling script context the domain is null, and the manager is asked with that.
    const void* domain = context ? context->effectiveRecord() : nullptr;
    // The text is copied out because the view ends with the block below, while the characters are
    // still needed for the call to the manager.
    std::string text;
    if (name) {
        const razuvez::StringUtf8View view(name);
        text.assign(view.c_str(), size_t(view.length()));
    }
    // A null name and an empty one stay distinct here: the first passes a null pointer, the second
    // a pointer to an empty text.
    ScriptObject* older = player->cameras().getCamera(name ? text.c_str() : nullptr, domain);
    CameraInstance* instance = player->cameras().instanceForObject(older);
    // Leaves before any script object is made, so a script gets null and not a Camera without an
    // instance.
    if (!instance)
        return nullptr;
    auto* cameraClass = static_cast<razuvez::ClassClosure*>(toplevelOf(env)->apiClass(classes::zephyl_media_Camera));
    auto* camera = static_cast<CameraObject*>(cameraClass->constructObject());
    // The link can be set only after construction, so code run by the constructor finds no
    // instance yet. It is set before the object is registered for events, so that a handler can
    // already read the camera.
    camera->link(older);
    // Events go to the newest script object of the instance.
    instance->setScriptCamera(camera, camera);
    return camera;
}

razuvez::ArrayObject* CameraObject::names(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    // The array starts empty and grows by one name at a time, which keeps the manager's order.
    razuvez::ArrayObject* array = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    for (const std::string& name : playerOf(env)->cameras().names()) {
        const razuvez::Atom text = env->core()->newStringFromUtf8CString(name.c_str())->toAtom();
        array->push(&text, 1);
    }
    return array;
}

// Only the machine's name is compared. True therefore does not promise that getCamera finds a
// camera or that the permission is given.
bool CameraObject::isSupported(razuvez::ClassClosure*, razuvez::MethodEnv*)
{
    return host::DeviceProfile::current().machine != kCameralessMachine;
}

razuvez::String* CameraObject::permissionStatus(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return coreOf(env)->constantString(playerOf(env)->permissions().authorizationStatus(PermissionManager::kCamera));
}

// The microphones are looked for again with the cameras.
void CameraObject::scanHardware(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    playerOf(env)->cameras().rescan();
    playerOf(env)->microphones().refreshDevices();
}

// ---- Instance members -----------------------------------------------------------------

CoreCamera* CameraObject::checkedCore(CameraObject* self, razuvez::MethodEnv* env)
{
    // The check comes before the lookup, so a Camera with no instance also raises the permission
    // error instead of quietly answering 0 or null.
    VideoObject::requireCameraPermission(env);
    CameraInstance* instance = self->instance();
    return instance ? &instance->core() : nullptr;
}

// The level belongs to the instance and not to its core, so checkedCore is of no use here. The
// same two steps, check and then lookup, are repeated by hand, as in currentFPS.
double CameraObject::activityLevel(CameraObject* self, razuvez::MethodEnv* env)
{
    VideoObject::requireCameraPermission(env);
    CameraInstance* instance = self->instance();
    return instance ? instance->activityLevel() : 0;
}

int32_t CameraObject::bandwidth(CameraObject* self, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    return core ? core->settings().bandwidth : 0;
}

double CameraObject::currentFPS(CameraObject* self, razuvez::MethodEnv* env)
{
    VideoObject::requireCameraPermission(env);
    CameraInstance* instance = self->instance();
    return instance ? instance->currentFps() : 0;
}

// This rate is the core's, while currentFPS asks the instance, so the two need not agree.
double CameraObject::fps(CameraObject* self, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    return core ? core->fps() : 0;
}

int32_t CameraObject::height(CameraObject* self, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    return core ? core->height() : 0;
}

// The core's name is read as a decimal number, with no permission check. "1" gives 1, while an
// empty name, "front" or "1a" gives 0. As 0 is also a proper index, it does not show whether a
// camera was found.
int32_t CameraObject::index(CameraObject* self, razuvez::MethodEnv*)
{
    CameraInstance* instance = self->instance();
    if (!instance)
        return 0;
    const std::string name = instance->core().name();
    char* end = nullptr;
    const long value = std::strtol(name.c_str(), &end, 10);
    // The whole text must be digits that strtol used up: end has to stand at the closing zero and
    // must have moved from the start, which rules out an empty name.
    return end && *end == '\0' && end != name.c_str() ? int32_t(value) : 0;
}

int32_t CameraObject::keyFrameInterval(CameraObject* self, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    return core ? core->settings().keyFrameInterval : 0;
}

bool CameraObject::loopback(CameraObject* self, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    return core && core->settings().loopback;
}

int32_t CameraObject::motionLevel(CameraObject* self, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    return core ? core->settings().motionLevel : 0;
}

int32_t CameraObject::motionTimeout(CameraObject* self, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    return core ? core->settings().motionTimeout : 0;
}

// The privacy settings never mute a camera here.
bool CameraObject::muted(CameraObject*, razuvez::MethodEnv*)
{
    return false;
}

// An instance is not enough here: its core must also have a platform device, or the name is null.
// position follows the same rule.
razuvez::String* CameraObject::name(CameraObject* self, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    if (!core || !core->platform())
        return nullptr;
    return env->core()->newStringFromUtf8CString(core->platform()->deviceName().c_str());
}

razuvez::String* CameraObject::position(CameraObject* self, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    if (!core || !core->platform())
        return nullptr;
    return env->core()->internCString(core->platform()->position());
}

int32_t CameraObject::quality(CameraObject* self, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    return core ? core->settings().quality : 0;
}

int32_t CameraObject::width(CameraObject* self, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    return core ? core->width() : 0;
}

// The value is dropped. The call remains for its permission check, which raises the same error as
// in the other setters.
void CameraObject::setCursor(CameraObject* self, bool, razuvez::MethodEnv* env)
{
    checkedCore(self, env);
}

// The number goes to the core as given. Like the other setters here, this one applies no limits of
// its own.
void CameraObject::setKeyFrameInterval(CameraObject* self, int32_t interval, razuvez::MethodEnv* env)
{
    if (CoreCamera* core = checkedCore(self, env))
        core->setKeyFrameInterval(interval);
}

void CameraObject::setLoopback(CameraObject* self, bool compress, razuvez::MethodEnv* env)
{
    if (CoreCamera* core = checkedCore(self, env))
        core->setLoopback(compress);
}

// The core rounds the rate to a whole number, which a NaN has not.
void CameraObject::setMode(CameraObject* self, int32_t width, int32_t height, double fps, bool favorArea,
                           razuvez::MethodEnv* env)
{
    // NaN is the one value not equal to itself, so it alone becomes 0; a rate of 29.97 is passed
    // on unchanged.
    if (CoreCamera* core = checkedCore(self, env))
        core->setMode(width, height, fps == fps ? fps : 0, favorArea);
}

void CameraObject::setMotionLevel(CameraObject* self, int32_t level, int32_t timeout, razuvez::MethodEnv* env)
{
    if (CoreCamera* core = checkedCore(self, env))
        core->setMotionLevel(level, timeout);
}

void CameraObject::setQuality(CameraObject* self, int32_t bandwidth, int32_t quality, razuvez::MethodEnv* env)
{
    if (CoreCamera* core = checkedCore(self, env))
        core->setQuality(bandwidth, quality);
}

// Errors come before the quiet exits: the permission, a null destination and a disposed bitmap are
// reported even when no camera stands behind the object.
void CameraObject::drawToBitmapData(CameraObject* self, BitmapDataObject* destination, razuvez::MethodEnv* env)
{
    CoreCamera* core = checkedCore(self, env);
    requireArgument(destination, "destination", env);
    BitmapDataCore& bitmap = destination->writableCore(env);
    if (!core)
        return;
    // Held until the method returns, because the loop reads straight from the camera's buffer.
    HeldFrame held(*core);
    if (!held.ready())
        return;
    const CameraFrameView& frame = held.frame();
    // Only the overlap is copied, from the top left corner and without scaling. A 640 by 480 frame
    // drawn to a 500 by 600 bitmap writes 500 columns and 480 rows, and the other pixels keep
    // their values.
    const int32_t columns = std::min(frame.width, bitmap.getWidth());
    const int32_t rows = std::min(frame.height, bitmap.getHeight());
    const bool transparent = bitmap.transparent();
    for (int32_t y = 0; y < rows; ++y) {
        // The address is asked for on each row, so nothing here assumes that rows lie directly
        // behind one another.
        uint32_t* row = bitmap.rowAddress(y);
        for (int32_t x = 0; x < columns; ++x)
            row[x] = bitmap_pixels::storedWord(transparent, cameraPixelAt(frame, x, y));
    }
    // The pixels were written directly into the rows, so the bitmap has to be told of the change.
    // The fields run xmin, xmax, ymin, ymax.
    bitmap.invalidateRect({0, frame.width, 0, frame.height}, true);
}

// The destination is a bare pointer because it is only tested for null here and never written. The
// pixels go into words first, so the frame and the core's lock are released on return, before a
// caller resizes or fills its script object.
bool CameraObject::copyRegion(CameraObject* self, RectangleObject* rect, const void* destination,
                              razuvez::MethodEnv* env, std::vector<uint32_t>& words)
{
    CoreCamera* core = checkedCore(self, env);
    requireArgument(rect, "rect", env);
    requireArgument(destination, "destination", env);
    if (!core)
        return false;
    HeldFrame held(*core);
    if (!held.ready())
        return false;
    const CameraRegion region = regionOf(rect, held.frame());
    // The copy writes through a plain pointer, so the room must be there first. A region without
    // pixels leaves no words and still returns true.
    words.resize(region.pixelCount());
    copyRegionToWords(held.frame(), region, words.data());
    return true;
}

// Writes from the array's present position, four bytes a pixel, and leaves the position behind the
// last one, so that repeated calls append.
void CameraObject::copyToByteArray(CameraObject* self, RectangleObject* rect, razuvez::ByteArrayObject* destination,
                                   razuvez::MethodEnv* env)
{
    std::vector<uint32_t> words;
    if (!copyRegion(self, rect, destination, env, words) || words.empty())
        return;
    razuvez::ByteArray& array = destination->byteArray();
    // Added up in 64 bits so that the sum cannot wrap before it is compared. From position 100, a
    // region of 10 by 5 pixels is 50 words or 200 bytes and ends at 300. An end beyond 32 bits
    // copies nothing.
    const uint64_t end = uint64_t(array.position()) + uint64_t(words.size()) * 4;
    if (end > UINT32_MAX)
        return;
    // The array only grows. Bytes beyond the end of the copy are kept.
    if (array.length() < end)
        array.setLength(uint32_t(end));
    // The words are in the machine's own order. On a little-endian machine 0xFF112233 lies in
    // memory as 33 22 11 FF, and the swap makes it FF 11 22 33 for a big-endian array.
    if (destination->stream().endian() == razuvez::DataIOBase::Endian::Big) {
        for (uint32_t& word : words)
            word = __builtin_bswap32(word);
    }
    // The data pointer is taken after setLength, since growing may move the storage.
    std::memcpy(array.dataPointer() + array.position(), words.data(), words.size() * 4);
    array.setPosition(uint32_t(end));
}

// Fills from element 0, as a vector has no position. With 50 words, a vector of 100 elements keeps
// its length and elements 50 to 99, and one of 20 is lengthened to 50 first.
void CameraObject::copyToVector(CameraObject* self, RectangleObject* rect, razuvez::UIntVectorObject* destination,
                                razuvez::MethodEnv* env)
{
    std::vector<uint32_t> words;
    if (!copyRegion(self, rect, destination, env, words))
        return;
    if (destination->getLength() < words.size())
        destination->setLength(uint32_t(words.size()));
    for (size_t i = 0; i < words.size(); ++i)
        razuvez::UIntVectorObject::setAt(destination, uint32_t(i), words[i]);
}

// Makes no permission check, since this is how a script asks for the permission. Without an
// instance nothing is asked.
void CameraObject::requestPermission(CameraObject* self, razuvez::MethodEnv*)
{
    if (CameraInstance* instance = self->instance())
        instance->requestPermission();
}

} // namespace coreplayer::api
