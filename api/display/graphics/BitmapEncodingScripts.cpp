// The script halves of the encoder options, whose constructors store their
// arguments in the public fields that BitmapData.encode reads, and the
// registration of encode itself.

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapEncoding.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

void storeOption(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const char* name, Atom value)
{
    frame.setProperty(frame.publicName(name), self->toAtom(), value);
}

Atom pngEncoderOptionsInit(razuvez::VmObject* self, bool fastCompression, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    storeOption(frame, self, "fastCompression", razuvez::booleanAtom(fastCompression));
    return razuvez::undefinedAtom;
}

Atom jpegEncoderOptionsInit(razuvez::VmObject* self, uint32_t quality, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    storeOption(frame, self, "quality", razuvez::VmCore::atomFromUint32(quality));
    return razuvez::undefinedAtom;
}

Atom jpegXrEncoderOptionsInit(razuvez::VmObject* self, uint32_t quantization, razuvez::String* colorSpace,
                              uint32_t trimFlexBits, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    storeOption(frame, self, "quantization", razuvez::VmCore::atomFromUint32(quantization));
    storeOption(frame, self, "colorSpace", colorSpace ? colorSpace->toAtom() : razuvez::nullStringAtom);
    storeOption(frame, self, "trimFlexBits", razuvez::VmCore::atomFromUint32(trimFlexBits));
    return razuvez::undefinedAtom;
}

const ApiBindings kBitmapEncodingBindings{
    {
        native<&BitmapEncoding::encodeBitmapData>(methods::zephyl_display_BitmapData_encode),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_display_PNGEncoderOptions>>(methods::PNGEncoderOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_PNGEncoderOptions_cinit),
        compiled<&pngEncoderOptionsInit>(methods::zephyl_display_PNGEncoderOptions_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_JPEGEncoderOptions>>(methods::JPEGEncoderOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_JPEGEncoderOptions_cinit),
        compiled<&jpegEncoderOptionsInit>(methods::zephyl_display_JPEGEncoderOptions_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_JPEGXREncoderOptions>>(
            methods::JPEGXREncoderOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_JPEGXREncoderOptions_cinit),
        compiled<&jpegXrEncoderOptionsInit>(methods::zephyl_display_JPEGXREncoderOptions_iinit),
    }};

} // namespace

} // namespace coreplayer::api
