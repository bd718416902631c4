/*
 * Converts between the eight script Numbers of a color transform and the 16-bit form the display
 * list uses. Script values stay doubles in the slots behind the object, with the multipliers at 0
 * to 3 and the offsets at 4 to 7; only toNative narrows them. valuesOf goes the other way and
 * cannot bring back what truncation dropped.
 */
#include "api/geom/ColorTransformObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/display/ColorTransformOps.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

// Truncated toward zero and held to what the transform stores: a
// multiplier past 127.99 stays the largest, never turning negative.
int16_t truncatedChannelValue(double value)
{
    // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it is
    // caught first.
    if (std::isnan(value))
        return 0;
    // The clamp is done in double, before the cast, because a double outside the range of int16_t
    // has no defined conversion. A multiplier of 128 arrives as 32768 and becomes 32767.
    return int16_t(std::clamp(std::trunc(value), -32768.0, 32767.0));
}

} // namespace

ColorTransformObject::ColorTransformObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

razuvez::VmObject* ColorTransformObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes hold the slots that the class's traits declare beyond the C++ object;
    // fields() reads its doubles from there.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ColorTransformObject(table, classObject->prototype());
}

razuvez::Atom ColorTransformObject::construct(razuvez::CompiledFrame& frame, const Values& values)
{
    const razuvez::Atom transformClass
        = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_geom_ColorTransform)->toAtom();
    const double* m = values.multipliers;
    const double* o = values.offsets;
    // The order must match the parameters of the constructor: four multipliers, then four offsets,
    // each as red, green, blue, alpha.
    return frame.construct(transformClass, frame.toAtom(m[kRed]), frame.toAtom(m[kGreen]), frame.toAtom(m[kBlue]),
                           frame.toAtom(m[kAlpha]), frame.toAtom(o[kRed]), frame.toAtom(o[kGreen]),
                           frame.toAtom(o[kBlue]), frame.toAtom(o[kAlpha]));
}

ColorTransformObject::Values ColorTransformObject::values() const
{
    Values values{};
    for (int channel = kRed; channel <= kAlpha; ++channel) {
        values.multipliers[channel] = fields()[channel];
        values.offsets[channel] = fields()[4 + channel];
    }
    return values;
}

void ColorTransformObject::set(const Values& values)
{
    for (int channel = kRed; channel <= kAlpha; ++channel) {
        fields()[channel] = values.multipliers[channel];
        fields()[4 + channel] = values.offsets[channel];
    }
}

ColorTransform ColorTransformObject::toNative() const
{
    ColorTransform transform;
    const std::pair<ColorTransform::Pair*, Channel> pairs[] = {
        {&transform.red, kRed}, {&transform.green, kGreen}, {&transform.blue, kBlue}, {&transform.alpha, kAlpha}};
    for (const auto& [pair, channel] : pairs) {
        // 0.5 becomes 128. 0.3 becomes 76.8, is cut to 76, and valuesOf reads it back as 0.296875.
        pair->multiplier = truncatedChannelValue(multiplier(channel) * 256);
        pair->offset = truncatedChannelValue(offset(channel));
    }
    // The flags are derived from the stored values, so this has to come after all four channels
    // are set.
    ColorTransformOps::computeFlags(transform);
    return transform;
}

ColorTransformObject::Values ColorTransformObject::valuesOf(const ColorTransform& transform)
{
    Values values{};
    const std::pair<const ColorTransform::Pair*, Channel> pairs[] = {
        {&transform.red, kRed}, {&transform.green, kGreen}, {&transform.blue, kBlue}, {&transform.alpha, kAlpha}};
    for (const auto& [pair, channel] : pairs) {
        values.multipliers[channel] = double(pair->multiplier) / 256;
        values.offsets[channel] = pair->offset;
    }
    return values;
}

} // namespace coreplayer::api
