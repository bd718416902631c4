#pragma once

// The objects the older engine's display natives answer with. Rectangles,
// matrices, colour transforms and points belong to classes the movie's own
// script defines, so they are made by calling those classes by name from
// the calling movie: a movie that never defined one, or redefined it, gets
// undefined or its own object. Number arrays are plain Arrays; bitmap data
// objects are made on the class found under the global "zephyl"."display"
// without running its constructor.

#include <cstdint>
#include <initializer_list>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class BitmapDataCore;
class CorePlayer;
class ScriptObject;
struct ColorTransform;
struct MATRIX;
struct NativeCallInfo;

class OlderObjectFactories {
public:
    static constexpr uint8_t kBitmapDataKind = 27;
    static constexpr const char* kRectangleClass = "zephyl.geom.Rectangle";
    static constexpr const char* kMatrixClass = "zephyl.geom.Matrix";
    static constexpr const char* kColorTransformClass = "zephyl.geom.ColorTransform";
    static constexpr const char* kPointClass = "zephyl.geom.Point";

    // Rectangles in whole pixels, as the caller converted them.
    static void makeRectangle(NativeCallInfo& call, int32_t x, int32_t y, int32_t width, int32_t height);
    // a, b, c, d as they are; the translation from twips to pixels.
    static void makeMatrix(NativeCallInfo& call, const MATRIX& matrix);
    // Multipliers from 8.8 fixed point to factors; offsets as they are.
    static void makeColorTransform(NativeCallInfo& call, const ColorTransform& transform);
    // The class at the dotted path, constructed with the numbers from the
    // calling movie, into the call's result; the result is left alone when
    // the path names no object.
    static void construct(NativeCallInfo& call, const char* classPath, std::initializer_list<double> arguments);
    // The same with one argument of any kind.
    static void construct(NativeCallInfo& call, const char* classPath, ScriptAtom argument);
    // A new Array of the values in order, as numbers.
    static ScriptAtom makeNumberArray(CorePlayer& player, const float* values, int32_t count);
    // A BitmapData object around the core, which takes over the caller's
    // count on it; undefined (the count dropped) when the global holds no
    // class "zephyl"."display"."BitmapData".
    static void makeBitmapDataObject(NativeCallInfo& call, BitmapDataCore* core);
    // Gives the object the core (which takes over the caller's count), its
    // kind and its destructor; the core then reports its memory.
    static void attachBitmapData(CorePlayer& player, ScriptObject& object, BitmapDataCore* core);
    // The core of a BitmapData object; null for any other value.
    static BitmapDataCore* bitmapDataOf(ScriptAtom value);
    static void pushNumber(CorePlayer& player, double x);

    // The class "zephyl".package.name of the current global object (made
    // on demand) and its "prototype"; false when a step is no object.
    static bool findGlobalClass(CorePlayer& player, const char* package, const char* name, ScriptObject*& classObject,
                                ScriptObject*& prototype);
    // The object's "constructor" and "__proto__", hidden and permanent.
    static void linkToClass(CorePlayer& player, ScriptObject& object, ScriptObject& classObject,
                            ScriptObject& prototype);

private:
    static void destroyBitmapData(ScriptObject* object, void* nativeData);
};

} // namespace coreplayer
