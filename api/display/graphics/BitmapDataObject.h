#pragma once

// The native part of a script BitmapData: a thin layer over the renderer's
// bitmap data core that checks arguments, converts colours between the
// script's straight ARGB and the surface's stored words, clips rectangles,
// and reports the changed area to the core, which redraws whatever shows
// the pixels. The object holds its core (reporting the core's memory to the
// collector) until it dies or takes another.

#include <cstddef>
#include <cstdint>

#include "api/events/EventDispatcherObject.h"
#include "player/geom/SRect.h"

namespace razuvez {
class ArrayObject;
class ByteArrayObject;
class String;
class ClassClosure;
class MethodEnv;
class Toplevel;
class UIntVectorObject;
}

namespace coreplayer {
class BitmapDataCore;
}

namespace coreplayer::api {

class BitmapFilterObject;
class ColorTransformObject;
class MatrixObject;
class PointObject;
class RectangleObject;

class BitmapDataObject final : public EventDispatcherObject {
public:
    BitmapDataObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~BitmapDataObject() override;

    // The instance factory of BitmapData and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // A new script BitmapData holding the core, which it takes over.
    static BitmapDataObject* createForCore(razuvez::Toplevel* toplevel, BitmapDataCore* core);

    size_t approximateSize() override;

    // Null once disposed by no one: disposal keeps the emptied core.
    BitmapDataCore* core() const { return m_core; }
    // Lets go of the previous core (no longer reporting its memory) and
    // holds this one, reporting its memory.
    void attachCore(BitmapDataCore* core);
    // The core whose pixels may be read and written: one that only shares
    // a movie's bitmap gets its own surface first. ArgumentError 2015 when
    // there are none.
    BitmapDataCore& writableCore(razuvez::MethodEnv* env);
    // The core as it is, sharing or not; 2015 when it has no pixels at all.
    BitmapDataCore& validCore(razuvez::MethodEnv* env);

    // Natives.
    static void ctor(BitmapDataObject* self, int32_t width, int32_t height, bool transparent, uint32_t fillColor,
                     razuvez::MethodEnv* env);
    static razuvez::VmObject* clone(BitmapDataObject* self, razuvez::MethodEnv* env);
    static int32_t getWidth(BitmapDataObject* self, razuvez::MethodEnv* env);
    static int32_t getHeight(BitmapDataObject* self, razuvez::MethodEnv* env);
    static bool getTransparent(BitmapDataObject* self, razuvez::MethodEnv* env);

    static uint32_t getPixel(BitmapDataObject* self, int32_t x, int32_t y, razuvez::MethodEnv* env);
    static uint32_t getPixel32(BitmapDataObject* self, int32_t x, int32_t y, razuvez::MethodEnv* env);
    static void setPixel(BitmapDataObject* self, int32_t x, int32_t y, uint32_t color, razuvez::MethodEnv* env);
    static void setPixel32(BitmapDataObject* self, int32_t x, int32_t y, uint32_t color, razuvez::MethodEnv* env);

    static razuvez::ByteArrayObject* getPixels(BitmapDataObject* self, RectangleObject* rect,
                                               razuvez::MethodEnv* env);
    static void copyPixelsToByteArray(BitmapDataObject* self, RectangleObject* rect, razuvez::ByteArrayObject* data,
                                      razuvez::MethodEnv* env);
    static void setPixels(BitmapDataObject* self, RectangleObject* rect, razuvez::ByteArrayObject* inputByteArray,
                          razuvez::MethodEnv* env);
    static razuvez::UIntVectorObject* getVector(BitmapDataObject* self, RectangleObject* rect,
                                                razuvez::MethodEnv* env);
    static void setVector(BitmapDataObject* self, RectangleObject* rect, razuvez::UIntVectorObject* inputVector,
                          razuvez::MethodEnv* env);

    static void fillRect(BitmapDataObject* self, RectangleObject* rect, uint32_t color, razuvez::MethodEnv* env);
    static void floodFill(BitmapDataObject* self, int32_t x, int32_t y, uint32_t color, razuvez::MethodEnv* env);
    static void noise(BitmapDataObject* self, int32_t randomSeed, uint32_t low, uint32_t high,
                      uint32_t channelOptions, bool grayScale, razuvez::MethodEnv* env);
    static void perlinNoise(BitmapDataObject* self, double baseX, double baseY, uint32_t numOctaves,
                            int32_t randomSeed, bool stitch, bool fractalNoise, uint32_t channelOptions,
                            bool grayScale, razuvez::ArrayObject* offsets, razuvez::MethodEnv* env);
    static void scroll(BitmapDataObject* self, int32_t x, int32_t y, razuvez::MethodEnv* env);
    static void colorTransform(BitmapDataObject* self, RectangleObject* rect, ColorTransformObject* colorTransform,
                               razuvez::MethodEnv* env);

    static void lock(BitmapDataObject* self, razuvez::MethodEnv* env);
    static void unlock(BitmapDataObject* self, RectangleObject* changeRect, razuvez::MethodEnv* env);
    static void dispose(BitmapDataObject* self, razuvez::MethodEnv* env);

    // ---- Operations with other bitmaps, filters and points (BitmapDataOperations.cpp)

    // A copy from this bitmap onto itself reads an untouched copy of the
    // source rectangle wherever the two overlap in a way the copy order
    // would disturb.
    static void copyPixels(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                           PointObject* destPoint, BitmapDataObject* alphaBitmapData, PointObject* alphaPoint,
                           bool mergeAlpha, razuvez::MethodEnv* env);
    static void copyChannel(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                            PointObject* destPoint, uint32_t sourceChannel, uint32_t destChannel,
                            razuvez::MethodEnv* env);
    // Multipliers above 256 count as 256.
    static void merge(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                      PointObject* destPoint, uint32_t redMultiplier, uint32_t greenMultiplier,
                      uint32_t blueMultiplier, uint32_t alphaMultiplier, razuvez::MethodEnv* env);
    static void paletteMap(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                           PointObject* destPoint, razuvez::ArrayObject* redArray, razuvez::ArrayObject* greenArray,
                           razuvez::ArrayObject* blueArray, razuvez::ArrayObject* alphaArray,
                           razuvez::MethodEnv* env);
    // The next seed.
    static int32_t pixelDissolve(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                                 PointObject* destPoint, int32_t randomSeed, int32_t numPixels, uint32_t fillColor,
                                 razuvez::MethodEnv* env);
    // How many pixels passed.
    static uint32_t threshold(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                              PointObject* destPoint, razuvez::String* operation, uint32_t threshold, uint32_t color,
                              uint32_t mask, bool copySource, razuvez::MethodEnv* env);
    // The filter writes its whole output, the source rectangle grown by its
    // reach, with the source's pixels at destPoint; that area is reported.
    static void applyFilter(BitmapDataObject* self, BitmapDataObject* source, RectangleObject* sourceRect,
                            PointObject* destPoint, BitmapFilterObject* filter, razuvez::MethodEnv* env);
    static razuvez::VmObject* generateFilterRect(BitmapDataObject* self, RectangleObject* sourceRect,
                                                 BitmapFilterObject* filter, razuvez::MethodEnv* env);
    static bool hitTest(BitmapDataObject* self, PointObject* firstPoint, uint32_t firstAlphaThreshold,
                        razuvez::Atom secondObject, PointObject* secondBitmapDataPoint, uint32_t secondAlphaThreshold,
                        razuvez::MethodEnv* env);
    // A BitmapData, or any display object with its subtree, painted over
    // this bitmap's pixels; a display object the caller may not read
    // raises the security error naming its URL.
    static void draw(BitmapDataObject* self, razuvez::Atom source, MatrixObject* matrix,
                     ColorTransformObject* colorTransform, razuvez::String* blendMode, RectangleObject* clipRect,
                     bool smoothing, razuvez::MethodEnv* env);
    static void drawWithQuality(BitmapDataObject* self, razuvez::Atom source, MatrixObject* matrix,
                                ColorTransformObject* colorTransform, razuvez::String* blendMode,
                                RectangleObject* clipRect, bool smoothing, razuvez::String* quality,
                                razuvez::MethodEnv* env);
    // -3 for another width, -4 for another height, 0 for the same pixels,
    // else a new BitmapData of the differences.
    static razuvez::Atom compare(BitmapDataObject* self, BitmapDataObject* other, razuvez::MethodEnv* env);
    static razuvez::VmObject* getColorBoundsRect(BitmapDataObject* self, uint32_t mask, uint32_t color,
                                                 bool findColor, razuvez::MethodEnv* env);
    // Red, green, blue and alpha counts of the straight pixels.
    static razuvez::VmObject* histogram(BitmapDataObject* self, RectangleObject* hRect, razuvez::MethodEnv* env);

private:
    void releaseCore();

    BitmapDataCore* m_core = nullptr;
};

} // namespace coreplayer::api
