#pragma once

// BitmapData.encode once the bitmap has passed its own validity check: a
// rectangle of its pixels written as a PNG, JPEG or JPEG XR file, the format
// chosen by the class of the options object, into a ByteArray from its
// position on. The array is held busy for the call, so one shared between
// workers is refused.

#include "player/render/bitmap/PngEncoder.h"
#include "vm/core/Atom.h"

namespace razuvez {
class ByteArrayObject;
class MethodEnv;
}

namespace coreplayer::api {

class BitmapDataObject;
class RectangleObject;

class BitmapEncoding {
public:
    // The native of BitmapData.encode: ArgumentError 2015 for a disposed
    // bitmap, then encode over all its rows.
    static razuvez::ByteArrayObject* encodeBitmapData(BitmapDataObject* self, RectangleObject* rect,
                                                      razuvez::Atom compressor, razuvez::ByteArrayObject* byteArray,
                                                      razuvez::MethodEnv* env);

    // bitmap: every row of the bitmap, hasAlpha when it is transparent.
    // Answers target, or a new ByteArray when target is null.
    static razuvez::ByteArrayObject* encode(const PixelRows& bitmap, RectangleObject* rect, razuvez::Atom compressor,
                                            razuvez::ByteArrayObject* target, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
