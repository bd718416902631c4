/*
 * Implements the script BitmapData as a thin object over a BitmapDataCore, which holds the pixels.
 * Each object owns one binding on its core; attachCore takes it over and releaseCore gives it up.
 * Pixel methods follow one path: check the arguments, fetch the core through writableCore, clip
 * the rectangle to the bitmap, convert between stored and straight words, and invalidate what
 * changed. Methods that only need the bitmap's properties use validCore. Objects for an existing
 * or copied core are built as a 1 by 1 bitmap first and then have their core replaced.
 */
#include "api/display/graphics/BitmapDataObject.h"
#include "api/display/graphics/BitmapDataPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "api/ApiIndices.h"
#include "api/geom/ColorTransformObject.h"
#include "api/geom/PointObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/BitmapNoise.h"
#include "player/render/bitmap/PerlinNoise.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

using namespace bitmap_pixels;

constexpr int32_t kErrOutOfMemory = 1000;
constexpr int32_t kErrIndexOutOfBounds = 2006;
constexpr int32_t kErrInvalidBitmapData = 2015;
// Caps the octave count and also sizes the offset arrays in perlinNoise, so the two must change
// together.
constexpr int32_t kMaxOctaves = 255;

bool isBigEndian(const razuvez::ByteArrayStream& stream)
{
    return stream.endian() == razuvez::DataIOBase::Endian::Big;
}

// Reverses the four bytes: 0x11223344 becomes 0x44332211. Words in memory are taken as
// little-endian, so only big-endian arrays need it.
uint32_t swapBytes(uint32_t value)
{
    return __builtin_bswap32(value);
}

razuvez::ClassClosure* apiClassObject(razuvez::MethodEnv* env, uint32_t classId)
{
    return static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(env->toplevel())->apiClass(classId));
}

bool isPoint(razuvez::Atom value, razuvez::MethodEnv* env)
{
    return isApiInstance(value, classes::zephyl_geom_Point, env->toplevel());
}

// The rows of the rectangle out of the bitmap into the array at its
// position, each word in the array's byte order.
void writeRows(const BitmapDataCore& core, const SRECT& area, uint8_t* out, bool bigEndian)
{
    const bool transparent = core.transparent();
    for (int32_t y = area.ymin; y < area.ymax; ++y) {
        // The row address is that of the bitmap's left edge, so x is used as it stands, without
        // subtracting area.xmin. The output runs on without gaps between rows, and the caller must
        // have made room for four bytes per pixel of the area.
        const uint32_t* row = core.rowAddress(y);
        for (int32_t x = area.xmin; x < area.xmax; ++x, out += 4) {
            const uint32_t word = straightWord(transparent, row[x]);
            const uint32_t ordered = bigEndian ? swapBytes(word) : word;
            // Copied bytewise because the array's position need not be a multiple of four. For a
            // big-endian array, 0xFF112233 lands as the bytes FF 11 22 33.
            std::memcpy(out, &ordered, 4);
        }
    }
}

} // namespace

// The object starts without a core; ctor or attachCore supplies it later, which is why the methods
// test m_core before use.
BitmapDataObject::BitmapDataObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

BitmapDataObject::~BitmapDataObject()
{
    releaseCore();
}

razuvez::VmObject* BitmapDataObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The space past the native part comes from the traits of the class being constructed, so
    // subclasses with further slots fit too.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        BitmapDataObject(table, classObject->prototype());
}

// Wraps an existing core in a script object. The class is constructed normally and the small
// bitmap made on the way is released by attachCore. No binding is added for core, so the one the
// caller holds passes to the new object.
BitmapDataObject* BitmapDataObject::createForCore(razuvez::Toplevel* toplevel, BitmapDataCore* core)
{
    razuvez::VmObject* bitmapDataClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_display_BitmapData);
    // The first entry is the receiver, so the count of 2 passed to construct covers only the width
    // and height.
    razuvez::Atom argv[3] = {bitmapDataClass->toAtom(), razuvez::intAtom(1), razuvez::intAtom(1)};
    auto* made = static_cast<BitmapDataObject*>(razuvez::atomObject(bitmapDataClass->construct(2, argv)));
    made->attachCore(core);
    return made;
}

size_t BitmapDataObject::approximateSize()
{
    // Counts the pixels as part of this object, since they are held by the core and not in the
    // object's own memory.
    return EventDispatcherObject::approximateSize() + size_t(m_core ? m_core->reportedBytes() : 0);
}

// Takes over the caller's binding on core without adding one. The old core is released first, so
// core must not be the one already attached. Null just detaches.
void BitmapDataObject::attachCore(BitmapDataCore* core)
{
    releaseCore();
    m_core = core;
    if (m_core)
        m_core->setReportsMemory(true);
}

void BitmapDataObject::releaseCore()
{
    BitmapDataCore* core = m_core;
    // The member is cleared before any call on the core, so nothing reached from those calls can
    // find it here and release it twice. Calling this with no core does nothing.
    m_core = nullptr;
    if (!core)
        return;
    // Memory reporting is ended while the binding still keeps the core; after removeBinding the
    // pointer must not be used.
    core->setReportsMemory(false);
    core->removeBinding(nullptr);
}

// The check for methods that read properties or set flags. It covers an object that has no core as
// well as a core without a valid surface.
BitmapDataCore& BitmapDataObject::validCore(razuvez::MethodEnv* env)
{
    if (!m_core || !m_core->hasValidSurface())
        env->toplevel()->throwArgumentError(kErrInvalidBitmapData);
    return *m_core;
}

// Used for reading pixels as well as writing them. The core is first brought in step with its
// platform bitmap, and the surface and the pixel memory are tested after that, since the step may
// leave the core without them.
BitmapDataCore& BitmapDataObject::writableCore(razuvez::MethodEnv* env)
{
    BitmapDataCore& core = validCore(env);
    core.syncToPlatformBitmap();
    if (!core.surface() || !core.pixelWords())
        env->toplevel()->throwArgumentError(kErrInvalidBitmapData);
    return core;
}

// ---- Life ------------------------------------------------------------------------------

void BitmapDataObject::ctor(BitmapDataObject* self, int32_t width, int32_t height, bool transparent,
                            uint32_t fillColor, razuvez::MethodEnv* env)
{
    CorePlayer& player = playerOf(env);
    // A class linked to a bitmap symbol takes its pixels from that symbol, and width, height,
    // transparency and fill colour are then ignored.
    SCharacter* bound = PlayerToplevel::from(env->toplevel())->findSymbolForClass(self->traits(), SCharacter::kBitmap);
    auto* core = bound ? new BitmapDataCore(player, *bound)
                       : new BitmapDataCore(player, width, height, transparent, fillColor, true);
    // The new core is not attached yet, so its binding has to be dropped here before the error
    // leaves the function; nothing else would release it.
    if (!core->hasValidSurface()) {
        core->removeBinding(nullptr);
        env->toplevel()->throwArgumentError(kErrInvalidBitmapData);
    }
    self->attachCore(core);
}

// The result is a plain BitmapData even when self is of a subclass, because the class is looked up
// by index and not taken from self.
razuvez::VmObject* BitmapDataObject::clone(BitmapDataObject* self, razuvez::MethodEnv* env)
{
    razuvez::ClassClosure* bitmapDataClass = apiClassObject(env, classes::zephyl_display_BitmapData);
    razuvez::Atom argv[3] = {bitmapDataClass->toAtom(), razuvez::intAtom(1), razuvez::intAtom(1)};
    auto* made = static_cast<BitmapDataObject*>(razuvez::atomObject(bitmapDataClass->construct(2, argv)));
    if (!self->m_core)
        env->toplevel()->throwArgumentError(kErrInvalidBitmapData);
    // The copy is tested for a valid surface instead of the source. Its binding is dropped before
    // the error is raised, as in ctor.
    auto* copy = new BitmapDataCore(playerOf(env), *self->m_core, true);
    if (!copy->hasValidSurface()) {
        copy->removeBinding(nullptr);
        env->toplevel()->throwArgumentError(kErrInvalidBitmapData);
    }
    made->attachCore(copy);
    return made;
}

int32_t BitmapDataObject::getWidth(BitmapDataObject* self, razuvez::MethodEnv* env)
{
    return self->validCore(env).getWidth();
}

int32_t BitmapDataObject::getHeight(BitmapDataObject* self, razuvez::MethodEnv* env)
{
    return self->validCore(env).getHeight();
}

bool BitmapDataObject::getTransparent(BitmapDataObject* self, razuvez::MethodEnv* env)
{
    return self->validCore(env).transparent();
}

void BitmapDataObject::dispose(BitmapDataObject* self, razuvez::MethodEnv* env)
{
    if (!self->m_core)
        env->toplevel()->throwArgumentError(kErrInvalidBitmapData);
    BitmapDataCore& core = *self->m_core;
    // The area is invalidated before the core is disposed of, since the rectangle is taken from
    // the core. m_core stays set afterwards; the binding is given up only by releaseCore.
    core.invalidateRect(wholeBitmap(core), true);
    core.dispose();
}

void BitmapDataObject::lock(BitmapDataObject* self, razuvez::MethodEnv* env)
{
    // Writing methods go on calling invalidateRect while the bitmap is locked; the flag on the
    // core holds those requests back until unlock.
    self->validCore(env).setSuppressInvalidate(true);
}

void BitmapDataObject::unlock(BitmapDataObject* self, RectangleObject* changeRect, razuvez::MethodEnv* env)
{
    BitmapDataCore& core = self->validCore(env);
    // Suppression ends before the redraw is asked for, or that request would be held back too.
    // Without a change rectangle the whole bitmap is redrawn.
    core.setSuppressInvalidate(false);
    core.invalidateRect(changeRect ? changeRect->toIntegerRect() : wholeBitmap(core), false);
}

// ---- Single pixels ---------------------------------------------------------------------

uint32_t BitmapDataObject::getPixel(BitmapDataObject* self, int32_t x, int32_t y, razuvez::MethodEnv* env)
{
    // Drops the top byte, so 0x80FF0000 is returned as 0x00FF0000.
    return self->writableCore(env).getPixel32(x, y) & 0xffffff;
}

uint32_t BitmapDataObject::getPixel32(BitmapDataObject* self, int32_t x, int32_t y, razuvez::MethodEnv* env)
{
    return self->writableCore(env).getPixel32(x, y);
}

void BitmapDataObject::setPixel(BitmapDataObject* self, int32_t x, int32_t y, uint32_t color,
                                razuvez::MethodEnv* env)
{
    self->writableCore(env).setPixel(x, y, color);
}

void BitmapDataObject::setPixel32(BitmapDataObject* self, int32_t x, int32_t y, uint32_t color,
                                  razuvez::MethodEnv* env)
{
    self->writableCore(env).setPixel32(x, y, color);
}

// ---- Byte arrays and vectors -----------------------------------------------------------

razuvez::ByteArrayObject* BitmapDataObject::getPixels(BitmapDataObject* self, RectangleObject* rect,
                                                      razuvez::MethodEnv* env)
{
    // Tested here as well as in copyPixelsToByteArray, so that a null rectangle raises before an
    // array is made.
    requireArgument(rect, "rect", env);
    auto* byteArrayClass = static_cast<razuvez::ClassClosure*>(
        env->toplevel()->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
    auto* bytes = static_cast<razuvez::ByteArrayObject*>(byteArrayClass->constructObject());
    // The new array starts empty and is grown by the copy, which leaves its position after the
    // last pixel. A script that wants to read from the start has to reset it.
    copyPixelsToByteArray(self, rect, bytes, env);
    return bytes;
}

void BitmapDataObject::copyPixelsToByteArray(BitmapDataObject* self, RectangleObject* rect,
                                             razuvez::ByteArrayObject* data, razuvez::MethodEnv* env)
{
    requireArgument(rect, "rect", env);
    requireArgument(data, "data", env);
    BitmapDataCore& core = self->writableCore(env);
    const SRECT area = clippedRect(rect, core);
    razuvez::ByteArray& array = data->byteArray();
    // Computed in 64 bits so that neither the byte count nor the end can wrap before the test. At
    // position 100 a 10 by 10 area gives 400 bytes and an end of 500.
    const uint64_t bytes = uint64_t(pixelCount(area)) * 4;
    const uint64_t end = uint64_t(array.position()) + bytes;
    if (end > UINT32_MAX)
        env->toplevel()->throwMemoryError(kErrOutOfMemory);
    // An empty area leaves the array's length and position untouched.
    if (bytes == 0)
        return;
    // The array only grows: a longer one keeps the bytes after the end. This has to come before
    // dataPointer is read, since growing may move the buffer.
    if (array.length() < end)
        array.setLength(uint32_t(end));
    if (!core.surface()->lock(&area))
        env->toplevel()->throwArgumentError(kErrInvalidBitmapData);
    writeRows(core, area, array.dataPointer() + array.position(), isBigEndian(data->stream()));
    core.surface()->unlock(true);
    // Moved only after the rows are written, so a failed lock leaves the position where it was.
    array.setPosition(uint32_t(end));
}

void BitmapDataObject::setPixels(BitmapDataObject* self, RectangleObject* rect,
                                 razuvez::ByteArrayObject* inputByteArray, razuvez::MethodEnv* env)
{
    requireArgument(rect, "rect", env);
    requireArgument(inputByteArray, "inputByteArray", env);
    BitmapDataCore& core = self->writableCore(env);
    const SRECT area = clippedRect(rect, core);
    if (isEmptyArea(area))
        return;
    razuvez::ByteArray& array = inputByteArray->byteArray();
    razuvez::ByteArrayStream& stream = inputByteArray->stream();
    const bool bigEndian = isBigEndian(stream);
    const bool transparent = core.transparent();
    const uint32_t rowBytes = uint32_t(area.xmax - area.xmin) * 4;
    for (int32_t y = area.ymin; y < area.ymax; ++y) {
        uint32_t* row = core.rowAddress(y);
        // A row that is wholly present is copied straight from the buffer. Otherwise it is read
        // word by word, so the pixels that remain are still stored before the array runs out. With
        // 10 pixels a row and 100 bytes left, two rows go the fast way and the third gets five
        // pixels before the end is reached.
        if (stream.available() >= rowBytes) {
            const uint8_t* in = array.dataPointer() + array.position();
            for (int32_t x = area.xmin; x < area.xmax; ++x, in += 4) {
                uint32_t word;
                std::memcpy(&word, in, 4);
                // Swapped here because the bytes are taken raw from the buffer. The slower path
                // needs no swap, since readU32 follows the stream's own byte order.
                row[x] = storedWord(transparent, bigEndian ? swapBytes(word) : word);
            }
            // The position advances row by row, because the next test of available depends on it.
            array.setPosition(array.position() + rowBytes);
            continue;
        }
        for (int32_t x = area.xmin; x < area.xmax; ++x) {
            // The rows written so far are redrawn before the array reports
            // its end.
            if (stream.available() < 4)
                core.invalidateRect({area.xmin, area.xmax, area.ymin, y + 1}, true);
            row[x] = storedWord(transparent, stream.readU32());
        }
    }
    core.invalidateRect(area, true);
}

razuvez::UIntVectorObject* BitmapDataObject::getVector(BitmapDataObject* self, RectangleObject* rect,
                                                       razuvez::MethodEnv* env)
{
    requireArgument(rect, "rect", env);
    BitmapDataCore& core = self->writableCore(env);
    const SRECT area = clippedRect(rect, core);
    auto* vectorClass = static_cast<razuvez::UIntVectorClass*>(
        env->toplevel()->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::__AS3___vec_Vector_uint));
    // The vector is sized for the whole area at once, so the loop only fills places that exist. An
    // empty area gives a vector of length 0.
    razuvez::UIntVectorObject* vector = vectorClass->createVector(pixelCount(area), false);
    const bool transparent = core.transparent();
    uint32_t index = 0;
    for (int32_t y = area.ymin; y < area.ymax; ++y) {
        const uint32_t* row = core.rowAddress(y);
        // Pixels are laid out row by row: in an area 10 wide, the pixel at column 3 of row 2, both
        // counted from the area's corner, is element 23.
        for (int32_t x = area.xmin; x < area.xmax; ++x)
            razuvez::UIntVectorObject::setAt(vector, index++, straightWord(transparent, row[x]));
    }
    return vector;
}

void BitmapDataObject::setVector(BitmapDataObject* self, RectangleObject* rect,
                                 razuvez::UIntVectorObject* inputVector, razuvez::MethodEnv* env)
{
    requireArgument(rect, "rect", env);
    requireArgument(inputVector, "imputVector", env);
    BitmapDataCore& core = self->writableCore(env);
    const SRECT area = clippedRect(rect, core);
    // Checked against the clipped area before any pixel is written, so a short vector changes
    // nothing. A 10 by 10 area needs 100 elements; any beyond that are ignored.
    if (inputVector->getLength() < pixelCount(area))
        env->toplevel()->throwRangeError(kErrIndexOutOfBounds);
    if (isEmptyArea(area))
        return;
    const bool transparent = core.transparent();
    uint32_t index = 0;
    for (int32_t y = area.ymin; y < area.ymax; ++y) {
        uint32_t* row = core.rowAddress(y);
        for (int32_t x = area.xmin; x < area.xmax; ++x)
            row[x] = storedWord(transparent, razuvez::UIntVectorObject::getAtUint(inputVector, index++));
    }
    core.invalidateRect(area, true);
}

// ---- Fills -----------------------------------------------------------------------------

void BitmapDataObject::fillRect(BitmapDataObject* self, RectangleObject* rect, uint32_t color,
                                razuvez::MethodEnv* env)
{
    requireArgument(rect, "rect", env);
    BitmapDataCore& core = self->writableCore(env);
    const SRECT area = clippedRect(rect, core);
    if (isEmptyArea(area))
        return;
    // The colour is converted once to the bitmap's stored form, and the fill then writes that word
    // as it is.
    PlatformBitmap::fillRect(core.surface(), area, storedWord(core.transparent(), color));
    core.invalidateRect(area, true);
}

void BitmapDataObject::floodFill(BitmapDataObject* self, int32_t x, int32_t y, uint32_t color,
                                 razuvez::MethodEnv* env)
{
    BitmapDataCore& core = self->writableCore(env);
    // Only a transparent bitmap's colour is converted to the stored form; for an opaque one it is
    // passed on unchanged.
    const uint32_t word = core.transparent() ? storedWord(true, color) : color;
    SRECT changed;
    // The fill reports the rectangle it touched, so only that part is redrawn, and nothing is when
    // it fails or changes no pixels.
    if (PlatformBitmap::floodFill(core.surface(), wholeBitmap(core), x, y, word, changed) && !changed.isEmpty())
        core.invalidateRect(changed, true);
}

void BitmapDataObject::noise(BitmapDataObject* self, int32_t randomSeed, uint32_t low, uint32_t high,
                             uint32_t channelOptions, bool grayScale, razuvez::MethodEnv* env)
{
    BitmapDataCore& core = self->writableCore(env);
    NoiseSettings settings;
    settings.seed = randomSeed;
    // Both bounds are capped at 255 and high is raised to at least low, so the range is never
    // reversed: 100 and 50 become 100 and 100.
    settings.low = std::min<uint32_t>(low, 255);
    settings.high = std::min<uint32_t>(std::max(high, settings.low), 255);
    settings.channels = channelOptions;
    settings.grayScale = grayScale;
    BitmapNoise::fill(*core.surface(), wholeBitmap(core), settings);
    core.invalidateRect(wholeBitmap(core), true);
}

void BitmapDataObject::perlinNoise(BitmapDataObject* self, double baseX, double baseY, uint32_t numOctaves,
                                   int32_t randomSeed, bool stitch, bool fractalNoise, uint32_t channelOptions,
                                   bool grayScale, razuvez::ArrayObject* offsets, razuvez::MethodEnv* env)
{
    BitmapDataCore& core = self->writableCore(env);
    PerlinSettings settings;
    settings.baseX = baseX;
    settings.baseY = baseY;
    // Capped while still unsigned, so a huge count becomes 255 rather than a negative number.
    settings.octaves = int32_t(std::min<uint32_t>(numOctaves, kMaxOctaves));
    settings.seed = randomSeed;
    settings.stitch = stitch;
    settings.fractal = fractalNoise;
    settings.channels = channelOptions;
    settings.grayScale = grayScale;
    // On the stack: reading the array may raise, and nothing here may be
    // left for a destructor.
    double offsetsX[kMaxOctaves + 1] = {};
    double offsetsY[kMaxOctaves + 1] = {};
    // Offsets are read for at most as many octaves as will be used. Later octaves, and all of them
    // when the array is null, keep an offset of zero.
    const uint32_t given = offsets ? std::min<uint32_t>(offsets->getLength(), uint32_t(settings.octaves)) : 0;
    for (uint32_t i = 0; i < given; ++i) {
        const razuvez::Atom element = offsets->getByIndex(i);
        // An element that is not a Point is skipped but keeps its index, so the points after it
        // still belong to their own octaves.
        if (!isPoint(element, env))
            continue;
        const auto* point = static_cast<const PointObject*>(razuvez::atomObject(element));
        offsetsX[i] = point->x();
        offsetsY[i] = point->y();
    }
    // The bitmap is redrawn only when the renderer reports that it drew.
    if (PerlinNoise::render(*core.surface(), wholeBitmap(core), settings, offsetsX, offsetsY))
        core.invalidateRect(wholeBitmap(core), true);
}

void BitmapDataObject::scroll(BitmapDataObject* self, int32_t x, int32_t y, razuvez::MethodEnv* env)
{
    BitmapDataCore& core = self->writableCore(env);
    core.scroll(x, y);
    // A shift can touch any pixel, so the whole bitmap is invalidated whatever the distance.
    core.invalidateRect(wholeBitmap(core), true);
}

void BitmapDataObject::colorTransform(BitmapDataObject* self, RectangleObject* rect,
                                      ColorTransformObject* colorTransform, razuvez::MethodEnv* env)
{
    requireArgument(rect, "rect", env);
    requireArgument(colorTransform, "colorTransform", env);
    BitmapDataCore& core = self->writableCore(env);
    const SRECT area = clippedRect(rect, core);
    if (isEmptyArea(area))
        return;
    // Works in place on the clipped area, so pixels outside the rectangle keep their values.
    PlatformBitmap::colorTransform(core.surface(), area, colorTransform->toNative());
    core.invalidateRect(area, true);
}

} // namespace coreplayer::api
