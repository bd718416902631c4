// The script half of zephyl.geom::ColorTransform: nothing is clamped or
// rounded here (that happens where a native converts the object for the
// display list), and `color` reads the offsets unmasked, so an offset
// beyond 0..255 spills into its neighbours' bits.

#include <cstdint>
#include <utility>

#include "api/ApiIndices.h"
#include "api/geom/ColorTransformObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using Channel = ColorTransformObject::Channel;

// The superclass is constructed first, then all eight Numbers are stored exactly as given, NaN,
// infinities and out-of-range values included.
Atom colorTransformInstanceInit(ColorTransformObject* self, double redMultiplier, double greenMultiplier,
                                double blueMultiplier, double alphaMultiplier, double redOffset, double greenOffset,
                                double blueOffset, double alphaOffset, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    self->set({{redMultiplier, greenMultiplier, blueMultiplier, alphaMultiplier},
               {redOffset, greenOffset, blueOffset, alphaOffset}});
    return razuvez::undefinedAtom;
}

// Packs the three offsets as 0xRRGGBB; multipliers and the alpha offset play no part. Offsets of
// 255, 128 and 0 give 0xFF8000.
uint32_t colorTransformColor(ColorTransformObject* self, razuvez::MethodEnv*)
{
    const auto bits = [self](Channel channel) {
        // The conversion to int32 drops fractions, and the step to unsigned keeps the shifts of
        // negative offsets well defined. A green offset of 256 becomes 0x10000 and sets the lowest
        // bit of red; a blue offset of -1 sets all 32 bits.
        return uint32_t(razuvez::VmCore::doubleToInt32(self->offset(channel)));
    };
    return bits(ColorTransformObject::kRed) << 16 | bits(ColorTransformObject::kGreen) << 8
        | bits(ColorTransformObject::kBlue);
}

// Makes the transform paint a flat color: with a zero multiplier the source channel drops out and
// the offset alone remains. Alpha multiplier and offset are left alone, so the transparency of the
// source survives.
Atom colorTransformSetColor(ColorTransformObject* self, uint32_t color, razuvez::MethodEnv*)
{
    for (const auto& [channel, shift] : {std::pair{ColorTransformObject::kRed, 16},
                                         std::pair{ColorTransformObject::kGreen, 8},
                                         std::pair{ColorTransformObject::kBlue, 0}}) {
        self->setMultiplier(channel, 0);
        // The mask keeps one byte for each channel, so bits above the lowest 24 are ignored and
        // the getter returns the color without spilling. 0x336699 gives the offsets 51, 102 and
        // 153.
        self->setOffset(channel, double((color >> shift) & 0xff));
    }
    return razuvez::undefinedAtom;
}

// `second` applies first: each offset takes this multiplier before it
// changes, every value read first, so that a transform may be its own
// argument.
Atom colorTransformConcat(ColorTransformObject* self, ColorTransformObject* second, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!second)
        razuvez::aotThrowNullReference(env);
    // Both operands are copied out before anything is stored, which is what lets self and second
    // be the same object.
    const ColorTransformObject::Values mine = self->values();
    const ColorTransformObject::Values first = second->values();
    ColorTransformObject::Values result{};
    for (const Channel channel : {ColorTransformObject::kAlpha, ColorTransformObject::kRed,
                                  ColorTransformObject::kGreen, ColorTransformObject::kBlue}) {
        // With 0.5 and 10 here, and 2 and 100 in second, the result is offset 10 + 0.5 * 100 = 60
        // and multiplier 1. A channel of 20 gives 80 either way: 20 * 2 + 100 = 140, then 140 *
        // 0.5 + 10.
        result.offsets[channel] = mine.offsets[channel] + mine.multipliers[channel] * first.offsets[channel];
        result.multipliers[channel] = mine.multipliers[channel] * first.multipliers[channel];
    }
    // Stored in one go once all channels are computed.
    self->set(result);
    return razuvez::undefinedAtom;
}

// Builds the text from label and value pairs in a fixed order, with each label carrying its own
// separator and the closing bracket added last. The Numbers are written as script prints them, so
// a multiplier of 1 appears as "redMultiplier=1".
razuvez::String* colorTransformToString(ColorTransformObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    const ColorTransformObject::Values v = self->values();
    const std::pair<const char*, double> parts[] = {
        {"(redMultiplier=", v.multipliers[ColorTransformObject::kRed]},
        {", greenMultiplier=", v.multipliers[ColorTransformObject::kGreen]},
        {", blueMultiplier=", v.multipliers[ColorTransformObject::kBlue]},
        {", alphaMultiplier=", v.multipliers[ColorTransformObject::kAlpha]},
        {", redOffset=", v.offsets[ColorTransformObject::kRed]},
        {", greenOffset=", v.offsets[ColorTransformObject::kGreen]},
        {", blueOffset=", v.offsets[ColorTransformObject::kBlue]},
        {", alphaOffset=", v.offsets[ColorTransformObject::kAlpha]},
    };
    razuvez::String* text = core->newStringLatin1CString("");
    for (const auto& [label, value] : parts) {
        text = core->concatStrings(text, core->newStringLatin1CString(label));
        text = core->concatStrings(text, core->doubleToString(value));
    }
    return core->concatStrings(text, core->newStringLatin1CString(")"));
}

// The first list is empty because the whole class is written as compiled bodies. They take self as
// a ColorTransformObject, which holds because the class binding below creates instances of that
// type.
const ApiBindings kColorTransformBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_geom_ColorTransform>>(methods::ColorTransform_as_init),
        compiled<&emptyClassInit>(methods::zephyl_geom_ColorTransform_cinit),
        compiled<&colorTransformInstanceInit>(methods::zephyl_geom_ColorTransform_iinit),
        compiled<&colorTransformColor>(methods::zephyl_geom_ColorTransform_color_get),
        compiled<&colorTransformSetColor>(methods::zephyl_geom_ColorTransform_color_set),
        compiled<&colorTransformConcat>(methods::zephyl_geom_ColorTransform_concat),
        compiled<&colorTransformToString>(methods::zephyl_geom_ColorTransform_toString),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&ColorTransformObject::createInstance>,
                                       razuvez::ClassClosure, ColorTransformObject>(
            classes::zephyl_geom_ColorTransform),
    }};

} // namespace

} // namespace coreplayer::api
