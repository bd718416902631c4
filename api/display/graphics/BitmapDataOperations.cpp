// The BitmapData methods that combine a bitmap with other bitmaps, filters
// and points: each checks its arguments, converts colours, rectangles and
// points, hands the pixels to the bitmap core and reports the rectangle
// that changed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataArgument.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/display/graphics/BitmapDataPixels.h"
#include "api/filters/BitmapFilterObject.h"
#include "api/geom/PointObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using namespace bitmap_pixels;

// These numbers reach scripts as error ids, so changing one changes what scripts can catch. In
// this file 1508 marks a hit test placement out of range, 2005 an unknown threshold operation,
// 2015 a filter output that cannot be placed or is too large, 2027 a negative pixel count and 2077
// a filter that failed to run.
constexpr int32_t kErrInvalidValue = 1508;
constexpr int32_t kErrWrongType = 2005;
constexpr int32_t kErrInvalidBitmapData = 2015;
constexpr int32_t kErrNegativeNumber = 2027;
constexpr int32_t kErrFilterFailed = 2077;
constexpr uint32_t kMaxMergeMultiplier = 256;
// Thresholds are compared with an 8-bit alpha, so hitTest lowers larger values to this one: 300 is
// tested as 255.
constexpr uint32_t kMaxAlphaThreshold = 255;
// The last version whose dissolve writes its fill colour as given.
constexpr int32_t kLastVersionWithRawDissolveColour = 9;

// The threshold tests by operation name.
constexpr const char* kOperations[] = {"<", ">", "==", "!=", "<=", ">="};

// A script point truncated toward zero.
SPOINT truncatedPoint(const PointObject* point)
{
    // Truncation goes toward zero on both sides of it, unlike a floor: 1.7 becomes 1 and -1.7
    // becomes -1.
    return SPOINT{razuvez::VmCore::doubleToInt32(std::trunc(point->x())),
                  razuvez::VmCore::doubleToInt32(std::trunc(point->y()))};
}

// The pattern of the copies between bitmaps: this bitmap writable, the
// three required arguments, then the source writable.
struct Transfer {
    // Neither reference owns its core; the two script objects do, so a Transfer must not outlive
    // the call that made it. When a bitmap is copied onto itself both refer to the same core. A
    // const Transfer still allows writing, because const does not reach through reference members.
    BitmapDataCore& destination;
    BitmapDataCore& source;
    SRECT sourceRect;
    SPOINT destPoint;
};

// The order decides which error a script sees first: the destination's missing pixels, then a null
// source, rectangle or point, and last the source's missing pixels. The braces of the returned
// value are evaluated left to right, so the source is made writable before the rectangle and the
// point are converted.
Transfer transferOf(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                    PointObject* destPoint, razuvez::MethodEnv* env)
{
    BitmapDataCore& destination = self->writableCore(env);
    requireArgument(source, "sourceBitmapData", env);
    requireArgument(sourceRect, "sourceRect", env);
    requireArgument(destPoint, "destPoint", env);
    return Transfer{destination, source->writableCore(env), sourceRect->toIntegerRect(), truncatedPoint(destPoint)};
}

// Each method here that writes pixels ends with this call, after the core has filled in the
// changed rectangle; the ones that just read do not call it. An empty rectangle, as when the copy
// falls wholly outside the destination, asks for no redraw.
void report(BitmapDataCore& core, const SRECT& changed)
{
    if (!changed.isEmpty() && !isEmptyArea(changed))
        core.invalidateRect(changed, true);
}

// An opaque bitmap fails this test as well as one without size or surface, since it has no alpha
// to mask with.
bool usableMask(const BitmapDataCore& mask)
{
    return mask.getWidth() > 0 && mask.getHeight() > 0 && mask.surface() && mask.transparent();
}

// The 256 words of a channel's table, each element converted to uint.
void fillTable(razuvez::ArrayObject* array, uint32_t* table, razuvez::MethodEnv* env)
{
    // Elements past the 256th are ignored. A shorter array leaves the rest of the table as the
    // caller set it, which in paletteMap is zero: an array of 10 elements fills words 0 to 9 and
    // words 10 to 255 stay 0.
    const uint32_t count = std::min<uint32_t>(array->getLengthProperty(), 256);
    for (uint32_t i = 0; i < count; ++i)
        table[i] = env->core()->convertToUint32(array->getByIndex(i));
}

// The sum, unless it leaves 32 bits.
bool addWithin(int32_t a, int64_t b, int32_t& out)
{
    // The sum is made in 64 bits so that it can pass the 32-bit range without wrapping: 2147483647
    // plus 1 gives 2147483648 and the result is false. On failure out keeps its old value, so
    // callers must test the result before using it.
    const int64_t sum = int64_t(a) + b;
    if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max())
        return false;
    out = int32_t(sum);
    return true;
}

// ArgumentError 1508 naming the point when the point plus the bitmap's
// size leaves 32 bits.
void checkPlacement(const SPOINT& point, const BitmapDataCore& core, const char* name, razuvez::MethodEnv* env)
{
    // Just the range test matters here and the sum is dropped. With a width of 100, x = 2147483600
    // would put the right edge at 2147483700, past 2147483647, and raises the error; x = -50 gives
    // 50 and passes.
    int32_t unused;
    if (!addWithin(point.x, core.getWidth(), unused) || !addWithin(point.y, core.getHeight(), unused))
        env->toplevel()->throwArgumentErrorCString(kErrInvalidValue, name);
}

razuvez::VmObject* newRectangle(razuvez::MethodEnv* env, const SRECT& r)
{
    // The width and height are subtracted as doubles, because the difference of two 32-bit edges
    // may not fit in 32 bits.
    razuvez::CompiledFrame frame(env);
    return razuvez::atomObject(RectangleObject::construct(frame, r.xmin, r.ymin, double(r.xmax) - r.xmin,
                                                          double(r.ymax) - r.ymin));
}

// The filter's output rectangle for the source rectangle, within the
// source's bounds, at scale 1.
SRECT filterOutputRect(BitmapFilter& filter, const SRECT& sourceRect, const SRECT& bounds)
{
    return filter.growBounds(bounds, sourceRect, 1, 1.0, 1.0);
}

} // namespace

void BitmapDataObject::copyPixels(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                                  PointObject* destPoint, BitmapDataObject* alphaBitmapData, PointObject* alphaPoint,
                                  bool mergeAlpha, razuvez::MethodEnv* env)
{
    const Transfer t = transferOf(self, source, sourceRect, destPoint, env);
    BitmapDataCore* mask = alphaBitmapData ? &alphaBitmapData->writableCore(env) : nullptr;
    // A mask that cannot serve is dropped without an error, so the copy goes on as if the script
    // had passed null. Its writableCore call comes first, so a mask bitmap without pixels can
    // still raise an error there.
    if (mask && !usableMask(*mask))
        mask = nullptr;
    // Without an alpha point the mask is read from its top left corner, 0, 0.
    const SPOINT maskPoint = alphaPoint ? truncatedPoint(alphaPoint) : SPOINT{};
    SRECT changed;
    t.destination.copyPixelsFrom(t.source, t.sourceRect, t.destPoint, mask, maskPoint, mergeAlpha, changed);
    report(t.destination, changed);
}

void BitmapDataObject::copyChannel(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                                   PointObject* destPoint, uint32_t sourceChannel, uint32_t destChannel,
                                   razuvez::MethodEnv* env)
{
    const Transfer t = transferOf(self, source, sourceRect, destPoint, env);
    SRECT changed;
    // The surface pointer is dereferenced without a test; that rests on transferOf having obtained
    // both cores through writableCore.
    t.destination.copyChannel(*t.source.surface(), t.sourceRect, t.destPoint, sourceChannel, destChannel, changed);
    report(t.destination, changed);
}

// A multiplier past 256 would wrap the channel sums; 256 already takes
// the source whole.
void BitmapDataObject::merge(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                             PointObject* destPoint, uint32_t redMultiplier, uint32_t greenMultiplier,
                             uint32_t blueMultiplier, uint32_t alphaMultiplier, razuvez::MethodEnv* env)
{
    const Transfer t = transferOf(self, source, sourceRect, destPoint, env);
    SRECT changed;
    t.destination.merge(*t.source.surface(), t.sourceRect, t.destPoint, std::min(redMultiplier, kMaxMergeMultiplier),
                        std::min(greenMultiplier, kMaxMergeMultiplier), std::min(blueMultiplier, kMaxMergeMultiplier),
                        std::min(alphaMultiplier, kMaxMergeMultiplier), changed);
    report(t.destination, changed);
}

void BitmapDataObject::paletteMap(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                                  PointObject* destPoint, razuvez::ArrayObject* redArray,
                                  razuvez::ArrayObject* greenArray, razuvez::ArrayObject* blueArray,
                                  razuvez::ArrayObject* alphaArray, razuvez::MethodEnv* env)
{
    const Transfer t = transferOf(self, source, sourceRect, destPoint, env);
    uint32_t tables[4][256] = {};
    razuvez::ArrayObject* arrays[4] = {redArray, greenArray, blueArray, alphaArray};
    for (size_t channel = 0; channel < 4; ++channel)
        if (arrays[channel])
            fillTable(arrays[channel], tables[channel], env);
    // A channel without an array is passed as null, not as its zeroed table, so the core can tell
    // a channel without a table from one whose entries are all zero.
    const auto table = [&](size_t channel) { return arrays[channel] ? tables[channel] : nullptr; };
    SRECT changed;
    // Here the source's core does the work and the destination's surface is the argument, the
    // reverse of copyChannel, merge and threshold. The changed rectangle still belongs to the
    // destination.
    t.source.paletteMap(*t.destination.surface(), t.sourceRect, t.destPoint, table(0), table(1), table(2), table(3),
                        changed);
    report(t.destination, changed);
}

int32_t BitmapDataObject::pixelDissolve(BitmapDataObject* self, BitmapDataObject* source,
                                        RectangleObject* sourceRect, PointObject* destPoint, int32_t randomSeed,
                                        int32_t numPixels, uint32_t fillColor, razuvez::MethodEnv* env)
{
    BitmapDataCore& destination = self->writableCore(env);
    // This test stands between the destination check and the other argument checks, so a negative
    // count is reported as 2027 even when the source is null as well.
    if (numPixels < 0) {
        razuvez::VmCore* core = env->core();
        env->toplevel()->throwRangeErrorArgs(kErrNegativeNumber, core->internCString("numPixels"),
                                             core->internInt(numPixels));
    }
    const Transfer t = transferOf(self, source, sourceRect, destPoint, env);
    // Movies of version 9 and below get the fill colour written into the surface unconverted, and
    // their output depends on it. From version 10 on it is turned into the stored form that fits
    // the destination's transparency.
    const bool converted = playerOf(env).currentSwfVersion() > kLastVersionWithRawDissolveColour;
    const uint32_t colour = converted ? storedWord(destination.transparent(), fillColor) : fillColor;
    SRECT changed;
    const uint32_t next = PlatformBitmap::pixelDissolve(*t.source.surface(), t.sourceRect, *destination.surface(),
                                                        t.destPoint, uint32_t(randomSeed), numPixels, colour, changed);
    report(destination, changed);
    // The seed crosses between signed and unsigned without losing bits, so a script can pass the
    // result back as the next randomSeed: 0xFFFFFFFF is returned as -1 and is read as 0xFFFFFFFF
    // again.
    return int32_t(next);
}

uint32_t BitmapDataObject::threshold(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                                     PointObject* destPoint, razuvez::String* operation, uint32_t threshold,
                                     uint32_t color, uint32_t mask, bool copySource, razuvez::MethodEnv* env)
{
    const Transfer t = transferOf(self, source, sourceRect, destPoint, env);
    requireArgument(operation, "operationStr", env);
    razuvez::VmCore* core = env->core();
    // Interned strings with equal text are one object, so the search can compare pointers. The
    // operation must be interned first, because a string built at run time may be a different
    // object with the same text.
    razuvez::String* name = core->internStringObject(operation);
    const auto* found = std::find_if(std::begin(kOperations), std::end(kOperations),
                                     [&](const char* text) { return name == core->internCString(text); });
    if (found == std::end(kOperations))
        env->toplevel()->throwArgumentErrorArgs(kErrWrongType, core->internCString("0"),
                                                core->internCString("Operation"));
    SRECT changed;
    // The operation goes to the core as its position in kOperations, "<" being 0, "==" 2 and ">="
    // 5. The order of that table is therefore a contract with the core's threshold and must not
    // change alone.
    const int32_t passed = t.destination.threshold(*t.source.surface(), t.sourceRect, t.destPoint, threshold,
                                                   storedWord(true, color), mask,
                                                   int32_t(found - std::begin(kOperations)), copySource, changed);
    report(t.destination, changed);
    return uint32_t(passed);
}

void BitmapDataObject::applyFilter(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                                   PointObject* destPoint, BitmapFilterObject* filter, razuvez::MethodEnv* env)
{
    BitmapDataCore& destination = self->writableCore(env);
    requireArgument(source, "sourceBitmapData", env);
    requireArgument(sourceRect, "sourceRect", env);
    requireArgument(destPoint, "destPoint", env);
    requireArgument(filter, "filterObject", env);
    BitmapDataCore& from = source->writableCore(env);
    filter->prepareForUse(env);
    BitmapFilter& kernel = filter->filterCore();
    const SRECT bounds = wholeBitmap(from);
    const SRECT area = clippedRect(sourceRect, from);
    const SRECT output = filterOutputRect(kernel, area, bounds);
    // The output keeps the source's pixels at destPoint: it starts as far
    // before it as the filter reaches.
    const SPOINT point = truncatedPoint(destPoint);
    SRECT written;
    SRECT place;
    // Six sums place the output and any one leaving 32 bits raises 2015 before a pixel is written.
    // The order matters, since the right and bottom edges of written build on its left and top.
    // With a source area of x 10 to 20, an output of 6 to 24 and a point at 50, written spans 50 +
    // (6 - 10) = 46 to 46 + 18 = 64, while place spans 50 to 60.
    if (!addWithin(point.x, int64_t(output.xmin) - area.xmin, written.xmin)
        || !addWithin(point.y, int64_t(output.ymin) - area.ymin, written.ymin)
        || !addWithin(written.xmin, int64_t(output.xmax) - output.xmin, written.xmax)
        || !addWithin(written.ymin, int64_t(output.ymax) - output.ymin, written.ymax)
        || !addWithin(point.x, int64_t(area.xmax) - area.xmin, place.xmax)
        || !addWithin(point.y, int64_t(area.ymax) - area.ymin, place.ymax))
        env->toplevel()->throwArgumentError(kErrInvalidBitmapData);
    place.xmin = point.x;
    place.ymin = point.y;
    if (!playerOf(env).bitmapSizeAllowed(written.xmax - written.xmin, written.ymax - written.ymin))
        env->toplevel()->throwArgumentError(kErrInvalidBitmapData);
    // The kernel is given place, where the source's own pixels land, and not the grown rectangle.
    // A failure raises 2077 and skips the report below.
    if (!kernel.apply(playerOf(env), *from.surface(), area, *destination.surface(), place, area, 1.0, 1.0))
        env->toplevel()->throwIllegalOperationError(kErrFilterFailed);
    // The grown output may stick out of the destination, so the report is cut to its bounds: a
    // left edge of -4 becomes 0. The initializers follow the field order xmin, xmax, ymin, ymax.
    const SRECT reported{std::max(written.xmin, 0), std::min(written.xmax, destination.getWidth()),
                         std::max(written.ymin, 0), std::min(written.ymax, destination.getHeight())};
    report(destination, reported);
}

razuvez::VmObject* BitmapDataObject::generateFilterRect(BitmapDataObject* self, RectangleObject* sourceRect,
                                                        BitmapFilterObject* filter, razuvez::MethodEnv* env)
{
    // This needs the bitmap's size and not its pixels, so validCore is enough and a bitmap sharing
    // a movie's image is not given a surface of its own. The result is in the source's coordinates
    // and comes from the same helper that applyFilter uses.
    BitmapDataCore& core = self->validCore(env);
    requireArgument(sourceRect, "sourceRect", env);
    requireArgument(filter, "filterObject", env);
    const SRECT area = clippedRect(sourceRect, core);
    return newRectangle(env, filterOutputRect(filter->filterCore(), area, wholeBitmap(core)));
}

bool BitmapDataObject::hitTest(BitmapDataObject* self, PointObject* firstPoint, uint32_t firstAlphaThreshold,
                               razuvez::Atom secondObject, PointObject* secondBitmapDataPoint,
                               uint32_t secondAlphaThreshold, razuvez::MethodEnv* env)
{
    BitmapDataCore& core = self->writableCore(env);
    requireArgument(firstPoint, "firstPoint", env);
    const SPOINT position = truncatedPoint(firstPoint);
    const uint32_t firstThreshold = std::min(firstAlphaThreshold, kMaxAlphaThreshold);
    checkPlacement(position, core, "firstPoint", env);
    razuvez::Toplevel* toplevel = env->toplevel();
    // The kind of the second object picks the test. A Rectangle or a Point is taken as it stands,
    // and secondBitmapDataPoint and secondAlphaThreshold are then ignored, even when the point is
    // null; anything else is handled as a bitmap argument.
    if (isApiInstance(secondObject, classes::zephyl_geom_Rectangle, toplevel))
        return core.hitTestRect(firstThreshold, position,
                                static_cast<RectangleObject*>(razuvez::atomObject(secondObject))->toIntegerRect());
    if (isApiInstance(secondObject, classes::zephyl_geom_Point, toplevel))
        return core.hitTestPoint(firstThreshold, position,
                                 truncatedPoint(static_cast<PointObject*>(razuvez::atomObject(secondObject))));
    BitmapDataCore* other = bitmapDataArgument(toplevel, secondObject);
    // This core comes from the argument helper and not through writableCore, so it is synchronized
    // here before its pixels are tested.
    other->syncToPlatformBitmap();
    requireArgument(secondBitmapDataPoint, "secondBitmapDataPoint", env);
    const SPOINT otherPosition = truncatedPoint(secondBitmapDataPoint);
    checkPlacement(otherPosition, *other, "secondBitmapDataPoint", env);
    return core.hitTestBitmap(position, firstThreshold, *other, otherPosition,
                              std::min(secondAlphaThreshold, kMaxAlphaThreshold));
}

razuvez::Atom BitmapDataObject::compare(BitmapDataObject* self, BitmapDataObject* other, razuvez::MethodEnv* env)
{
    BitmapDataCore& core = self->writableCore(env);
    requireArgument(other, "otherBitmapData", env);
    BitmapDataCore& otherCore = other->writableCore(env);
    // Width is tested before height, so bitmaps that differ in both give -3. The pixels are
    // compared just when both sizes match.
    if (core.getWidth() != otherCore.getWidth())
        return razuvez::intAtom(-3);
    if (core.getHeight() != otherCore.getHeight())
        return razuvez::intAtom(-4);
    BitmapDataCore* difference = core.compare(otherCore);
    if (!difference)
        return razuvez::intAtom(0);
    // The new script object takes over the difference core, so nothing is left to release here.
    return createForCore(env->toplevel(), difference)->toAtom();
}

razuvez::VmObject* BitmapDataObject::getColorBoundsRect(BitmapDataObject* self, uint32_t mask, uint32_t color,
                                                        bool findColor, razuvez::MethodEnv* env)
{
    BitmapDataCore& core = self->writableCore(env);
    // For a transparent bitmap the colour is converted to the stored form, because the search runs
    // on stored words; for an opaque one it is used as given. The mask is passed on unchanged in
    // both cases.
    const uint32_t colour = core.transparent() ? storedWord(true, color) : color;
    SRECT found;
    if (!PlatformBitmap::getColorBoundsRect(*core.surface(), wholeBitmap(core), mask, colour, findColor, found))
        return nullptr;
    return newRectangle(env, found);
}

razuvez::VmObject* BitmapDataObject::histogram(BitmapDataObject* self, RectangleObject* hRect, razuvez::MethodEnv* env)
{
    BitmapDataCore& core = self->writableCore(env);
    const SRECT area = hRect ? clippedRect(hRect, core) : wholeBitmap(core);
    razuvez::Toplevel* toplevel = env->toplevel();
    auto* numbersClass = static_cast<razuvez::DoubleVectorClass*>(
        toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::__AS3___vec_Vector_double));
    // Slot 0 holds the generic Vector itself and slot 1 its element type, a vector of Number; the
    // count of 1 passed below covers slot 1 alone. The result is the class for a vector of such
    // vectors.
    razuvez::Atom typeArguments[2] = {razuvez::VectorClass::of(toplevel)->toAtom(), numbersClass->toAtom()};
    auto* listsClass = static_cast<razuvez::ObjectVectorClass*>(
        razuvez::atomObject(razuvez::VectorClass::of(toplevel)->applyTypeArgs(1, typeArguments)));
    razuvez::ObjectVectorObject* lists = listsClass->createVector(4, false);
    razuvez::DoubleVectorObject* counts[4];
    for (uint32_t channel = 0; channel < 4; ++channel) {
        counts[channel] = numbersClass->createVector(256, false);
        lists->setAt(channel, counts[channel]->toAtom());
    }
    const bool transparent = core.transparent();
    for (int32_t y = area.ymin; y < area.ymax; ++y) {
        const uint32_t* row = core.rowAddress(y);
        for (int32_t x = area.xmin; x < area.xmax; ++x) {
            // Stored words are turned back to straight ARGB before counting. A straight word of
            // 0x80FF0010 adds one to red 255, green 0, blue 16 and alpha 128, in the order of the
            // returned lists. Each pixel counts once per channel, so every list sums to the number
            // of pixels in the area.
            const uint32_t argb = straightWord(transparent, row[x]);
            const uint32_t values[4] = {(argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff, argb >> 24};
            for (uint32_t channel = 0; channel < 4; ++channel)
                razuvez::DoubleVectorObject::setAt(counts[channel], values[channel],
                                                   razuvez::DoubleVectorObject::getAtUint(counts[channel], values[channel]) + 1);
        }
    }
    return lists;
}

} // namespace coreplayer::api
