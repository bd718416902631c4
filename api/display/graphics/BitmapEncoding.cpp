#include "api/display/graphics/BitmapEncoding.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/JpegEncoder.h"
#include "player/render/bitmap/JpegXrEncoder.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayInUseScope.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

constexpr int32_t kErrOutOfMemory = 1000;
constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrIndexOutOfBounds = 2006;
constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrOperationFailed = 3699;
constexpr uint32_t kMaxQuality = 100;
constexpr uint32_t kMaxTrimFlexBits = 255;

enum class Format { Png, Jpeg, JpegXr };

struct EncoderChoice {
    Format format = Format::Png;
    bool fastCompression = false;
    uint32_t quality = 0;
    JpegXrSettings jpegXr;
};

enum class WriteOutcome { Written, EncoderFailed, TooLong };

// Corners rounded, then clipped to the bitmap; an empty overlap is refused.
SRECT clippedArea(const PixelRows& bitmap, RectangleObject* rect, razuvez::Toplevel* toplevel)
{
    SRECT area = rect->toIntegerRect();
    area.xmin = std::max(area.xmin, 0);
    area.ymin = std::max(area.ymin, 0);
    area.xmax = std::min(area.xmax, bitmap.width);
    area.ymax = std::min(area.ymax, bitmap.height);
    if (area.xmax <= area.xmin || area.ymax <= area.ymin)
        toplevel->throwArgumentError(kErrIndexOutOfBounds);
    return area;
}

PixelRows rowsOf(const PixelRows& bitmap, const SRECT& area)
{
    return {bitmap.pixels + static_cast<ptrdiff_t>(area.ymin) * bitmap.stride + area.xmin, area.xmax - area.xmin,
            area.ymax - area.ymin, bitmap.stride, bitmap.hasAlpha};
}

razuvez::ByteArrayObject* targetOrNew(razuvez::ByteArrayObject* target, razuvez::Toplevel* toplevel)
{
    if (target)
        return target;
    razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
    Atom argv[1] = {bytesClass->toAtom()};
    return static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(bytesClass->construct(0, argv)));
}

Atom option(Atom compressor, const char* name, razuvez::Toplevel* toplevel)
{
    return toplevel->getPublicProperty(compressor, toplevel->core()->internCString(name));
}

uint32_t uintOption(Atom compressor, const char* name, razuvez::Toplevel* toplevel)
{
    return toplevel->core()->convertToUint32(option(compressor, name, toplevel));
}

uint32_t limitedOption(Atom compressor, const char* name, uint32_t limit, razuvez::Toplevel* toplevel)
{
    uint32_t value = uintOption(compressor, name, toplevel);
    if (value > limit)
        toplevel->throwRangeError(kErrIndexOutOfBounds);
    return value;
}

JpegXrChroma chromaOf(Atom compressor, razuvez::Toplevel* toplevel)
{
    razuvez::VmCore* core = toplevel->core();
    razuvez::String* name = core->stringOrNull(option(compressor, "colorSpace", toplevel));
    if (!name)
        toplevel->throwTypeErrorArg(kErrNullArgument, core->newStringLatin1CString("colorspace"));
    name = core->internStringObject(name);
    if (name == core->internCString("4:4:4") || name == core->internCString("auto"))
        return JpegXrChroma::Yuv444;
    if (name == core->internCString("4:2:2"))
        return JpegXrChroma::Yuv422;
    if (name == core->internCString("4:2:0"))
        return JpegXrChroma::Yuv420;
    toplevel->throwArgumentError(kErrInvalidParameter);
}

EncoderChoice chooseEncoder(Atom compressor, razuvez::Toplevel* toplevel)
{
    EncoderChoice choice;
    if (isApiInstance(compressor, classes::zephyl_display_PNGEncoderOptions, toplevel)) {
        choice.format = Format::Png;
        choice.fastCompression = razuvez::VmCore::convertToBoolean(option(compressor, "fastCompression", toplevel));
    } else if (isApiInstance(compressor, classes::zephyl_display_JPEGEncoderOptions, toplevel)) {
        choice.format = Format::Jpeg;
        choice.quality = limitedOption(compressor, "quality", kMaxQuality, toplevel);
    } else if (isApiInstance(compressor, classes::zephyl_display_JPEGXREncoderOptions, toplevel)) {
        choice.format = Format::JpegXr;
        choice.jpegXr.quantization = limitedOption(compressor, "quantization", kMaxQuality, toplevel);
        choice.jpegXr.chroma = chromaOf(compressor, toplevel);
        choice.jpegXr.trimFlexBits =
            static_cast<uint8_t>(limitedOption(compressor, "trimFlexBits", kMaxTrimFlexBits, toplevel));
    } else {
        toplevel->throwArgumentError(kErrInvalidParameter);
    }
    return choice;
}

std::vector<uint8_t> encodedFile(const EncoderChoice& choice, const PixelRows& rows)
{
    switch (choice.format) {
    case Format::Png:
        return PngEncoder::encode(rows, choice.fastCompression);
    case Format::Jpeg:
        return JpegEncoder::encode(rows, static_cast<int>(choice.quality));
    case Format::JpegXr:
        return JpegXrEncoder::encode(rows, choice.jpegXr);
    }
    return {};
}

// Script errors leave by long jump past destructors, so the file is gone
// before the caller raises one; the only one writing could raise, a length
// past what arrays hold, is found before writing.
WriteOutcome writeEncoded(const EncoderChoice& choice, const PixelRows& rows, razuvez::ByteArrayObject* target)
{
    std::vector<uint8_t> file = encodedFile(choice, rows);
    if (file.empty())
        return WriteOutcome::EncoderFailed;
    if (uint64_t(target->byteArray().position()) + file.size() >= razuvez::ByteArray::kLengthLimit)
        return WriteOutcome::TooLong;
    target->stream().write(file.data(), static_cast<uint32_t>(file.size()));
    return WriteOutcome::Written;
}

void encodeInto(const PixelRows& rows, Atom compressor, razuvez::ByteArrayObject* target, razuvez::Toplevel* toplevel)
{
    EncoderChoice choice = chooseEncoder(compressor, toplevel);
    switch (writeEncoded(choice, rows, target)) {
    case WriteOutcome::Written:
        return;
    case WriteOutcome::EncoderFailed:
        toplevel->throwError(kErrOperationFailed);
    case WriteOutcome::TooLong:
        toplevel->throwMemoryError(kErrOutOfMemory);
    }
}

} // namespace

razuvez::ByteArrayObject* BitmapEncoding::encode(const PixelRows& bitmap, RectangleObject* rect, Atom compressor,
                                                 razuvez::ByteArrayObject* target, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    requireArgument(rect, "rectangle", env);
    requireArgument(razuvez::isNullOrUndefined(compressor) ? nullptr : &compressor, "compressor", env);
    const PixelRows rows = rowsOf(bitmap, clippedArea(bitmap, rect, toplevel));
    razuvez::ByteArrayObject* out = targetOrNew(target, toplevel);
    razuvez::ByteArrayInUseScope::run(out->byteArray(), [&] { encodeInto(rows, compressor, out, toplevel); });
    return out;
}

razuvez::ByteArrayObject* BitmapEncoding::encodeBitmapData(BitmapDataObject* self, RectangleObject* rect,
                                                           Atom compressor, razuvez::ByteArrayObject* byteArray,
                                                           razuvez::MethodEnv* env)
{
    BitmapDataCore& core = self->writableCore(env);
    const PixelRows bitmap{core.pixelWords(), core.getWidth(), core.getHeight(), core.stride(), core.transparent()};
    return encode(bitmap, rect, compressor, byteArray, env);
}

} // namespace coreplayer::api
