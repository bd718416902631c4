// The script halves of the graphics data objects: plain fields in their
// own slots, in the order the classes declare them, and properties whose
// setters accept only an enumeration's constants, as their constructors do.
// A GraphicsPath builds its commands and data, making either vector when it
// has none.

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>

#include "api/ApiIndices.h"
#include "api/display/graphics/DrawingEnumerations.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/builtins/vector/VectorMutators.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// Raised by storeChecked when a string is not among the constants of its property.
constexpr int32_t kErrNotAcceptedValue = 2008;

// The classes derive from Object, which has no slots.
enum GradientSlot : uint32_t {
    // Slot 0, with the rest counting up to 7 for the focal ratio. The numbers have to follow the
    // order of the declarations in the script class, so a field added in the middle shifts all
    // those after it, here and there.
    kGradientType,
    kGradientColors,
    kGradientAlphas,
    kGradientRatios,
    kGradientMatrix,
    kGradientSpread,
    kGradientInterpolation,
    kGradientFocalRatio,
};
// Numbered from 0 again, as is each enumeration below. A slot number therefore has a meaning only
// together with the class it belongs to.
enum SolidSlot : uint32_t { kSolidColor, kSolidAlpha };
enum BitmapSlot : uint32_t { kBitmapData, kBitmapMatrix, kBitmapRepeat, kBitmapSmooth };
enum ShaderSlot : uint32_t { kShaderShader, kShaderMatrix };
enum PathSlot : uint32_t { kPathCommands, kPathData, kPathWinding };
enum TriangleSlot : uint32_t { kTriangleVertices, kTriangleIndices, kTriangleUvt, kTriangleCulling };
// The fill comes last, in slot 6, matching the constructor's last parameter.
enum StrokeSlot : uint32_t {
    kStrokeThickness,
    kStrokePixelHinting,
    kStrokeScaleMode,
    kStrokeCaps,
    kStrokeJoints,
    kStrokeMiterLimit,
    kStrokeFill,
};

// The numbers that go into a path's commands vector. In the order listed, the commands take 2, 2,
// 4, 4, 4 and 6 numbers from the data vector.
enum PathCommand : int32_t { kMoveTo = 1, kLineTo = 2, kCurveTo = 3, kWideMoveTo = 4, kWideLineTo = 5, kCubicTo = 6 };

// Ties a property's error name, its accepted strings and its slot together, so that the getter,
// the setter and the constructor cannot disagree about them.
struct CheckedProperty {
    // The property's name, which the error names.
    const char* name;
    // A view, not a copy: the table it points to has to live as long as the property, as the
    // constant tables do.
    std::span<const TypeConstant> accepted;
    uint32_t slot;
};

// These stand at namespace scope because checkedGetter and checkedSetter take them as template
// arguments by reference, which calls for objects with static storage.
constexpr CheckedProperty kTypeProperty{"type", kGradientTypes, kGradientType};
constexpr CheckedProperty kSpreadProperty{"spreadMethod", kSpreadMethods, kGradientSpread};
constexpr CheckedProperty kInterpolationProperty{"interpolationMethod", kInterpolationMethods,
                                                 kGradientInterpolation};
constexpr CheckedProperty kWindingProperty{"winding", kPathWindings, kPathWinding};
constexpr CheckedProperty kCullingProperty{"culling", kTriangleCullings, kTriangleCulling};
constexpr CheckedProperty kScaleModeProperty{"scaleMode", kLineScaleModes, kStrokeScaleMode};
constexpr CheckedProperty kCapsProperty{"caps", kCapsStyles, kStrokeCaps};
constexpr CheckedProperty kJointsProperty{"joints", kJointStyles, kStrokeJoints};

// Null is refused like any unknown text. The comparison is exact, so "pad" passes as a spread
// method and "PAD", the name of the constant, does not.
bool isAccepted(razuvez::VmCore* core, const CheckedProperty& property, String* value)
{
    if (!value)
        return false;
    // Interned strings with the same text are one object, so the loop can compare pointers.
    // Without this step a string put together at run time, such as "p" + "ad", would be refused
    // although its text is right.
    String* interned = core->internStringObject(value);
    for (const TypeConstant& constant : property.accepted) {
        if (interned == core->internCString(constant.text))
            return true;
    }
    return false;
}

// ArgumentError 2008 naming the property leaves the field as it was.
void storeChecked(razuvez::CompiledFrame& frame, VmObject* self, const CheckedProperty& property, String* value)
{
    // The throw does not return, and the write below relies on that: there is no else to hold it
    // back.
    if (!isAccepted(frame.core(), property, value))
        frame.toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, property.name);
    self->writeSlot(property.slot, valueAtom(frame, value));
}

// One instance for each property; the slot comes from the template argument. The value needs no
// check on the way out, since the constructors and setters here write these slots through
// storeChecked.
template <const CheckedProperty& Property>
String* checkedGetter(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return machineValue<String*>(frame, self->readSlot(Property.slot));
}

// Takes the same path as the constructors, so a value refused there is refused here with the same
// error.
template <const CheckedProperty& Property>
Atom checkedSetter(VmObject* self, String* value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeChecked(frame, self, Property, value);
    return razuvez::undefinedAtom;
}

// Runs the super constructor first, as the other constructors here do, and then fills the slots.
// There is no range check: an alpha of 2 is stored as 2 and reaches beginFill that way.
Atom solidFillInstanceInit(VmObject* self, uint32_t color, double alpha, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(kSolidColor, valueAtom(frame, color));
    self->writeSlot(kSolidAlpha, valueAtom(frame, alpha));
    return razuvez::undefinedAtom;
}

// The slots refer to the caller's bitmap and matrix, so a change made to either one later shows
// when the fill is next drawn.
Atom bitmapFillInstanceInit(VmObject* self, VmObject* bitmapData, VmObject* matrix, bool repeat, bool smooth,
                            razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(kBitmapData, valueAtom(frame, bitmapData));
    self->writeSlot(kBitmapMatrix, valueAtom(frame, matrix));
    self->writeSlot(kBitmapRepeat, valueAtom(frame, repeat));
    self->writeSlot(kBitmapSmooth, valueAtom(frame, smooth));
    return razuvez::undefinedAtom;
}

// The matrix is coerced before anything else is looked at.
Atom gradientFillInstanceInit(VmObject* self, String* type, VmObject* colors, VmObject* alphas, VmObject* ratios,
                              Atom matrix, Atom spreadMethod, String* interpolationMethod, double focalPointRatio,
                              razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // The matrix comes as an atom and is coerced by the slot write. Standing first, it makes an
    // argument that is no matrix fail before a wrong type or spread method is noticed.
    self->writeSlot(kGradientMatrix, matrix);
    // Coerced here but checked further down. The conversion can run script code, and it does so
    // before the type is checked.
    String* spread = frame.coerceToString(spreadMethod);
    // The order of the checks decides which property the error names. When both the type and the
    // spread method are wrong, the error names the type.
    storeChecked(frame, self, kTypeProperty, type);
    self->writeSlot(kGradientColors, valueAtom(frame, colors));
    self->writeSlot(kGradientAlphas, valueAtom(frame, alphas));
    self->writeSlot(kGradientRatios, valueAtom(frame, ratios));
    // The three arrays are already stored at this point, so a refused spread method or
    // interpolation leaves an object that is partly filled.
    storeChecked(frame, self, kSpreadProperty, spread);
    storeChecked(frame, self, kInterpolationProperty, interpolationMethod);
    self->writeSlot(kGradientFocalRatio, valueAtom(frame, focalPointRatio));
    return razuvez::undefinedAtom;
}

// The shader is stored as the atom it came as, which leaves its coercion to the slot write, as
// with the gradient's matrix. The matrix of this class arrives already typed.
Atom shaderFillInstanceInit(VmObject* self, Atom shader, VmObject* matrix, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(kShaderShader, shader);
    self->writeSlot(kShaderMatrix, valueAtom(frame, matrix));
    return razuvez::undefinedAtom;
}

// Either vector may be null. It stays null until the first drawing step, when appendPathStep has
// pathVector make it. The two are not compared in length.
Atom pathInstanceInit(VmObject* self, VmObject* commands, VmObject* data, String* winding, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(kPathCommands, valueAtom(frame, commands));
    self->writeSlot(kPathData, valueAtom(frame, data));
    storeChecked(frame, self, kWindingProperty, winding);
    return razuvez::undefinedAtom;
}

// The vertices, indices and texture coordinates are stored without being checked against each
// other; the culling is the one argument compared with a table.
Atom trianglePathInstanceInit(VmObject* self, VmObject* vertices, VmObject* indices, VmObject* uvtData,
                              String* culling, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(kTriangleVertices, valueAtom(frame, vertices));
    self->writeSlot(kTriangleIndices, valueAtom(frame, indices));
    self->writeSlot(kTriangleUvt, valueAtom(frame, uvtData));
    storeChecked(frame, self, kCullingProperty, culling);
    return razuvez::undefinedAtom;
}

// Of several wrong strings the error names the first in the order scale mode, caps, joints. Null
// is refused for all three, unlike in a call to lineStyle, where endStroking passes null for caps
// and joints.
Atom strokeInstanceInit(VmObject* self, double thickness, bool pixelHinting, String* scaleMode, String* caps,
                        String* joints, double miterLimit, VmObject* fill, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(kStrokeThickness, valueAtom(frame, thickness));
    self->writeSlot(kStrokePixelHinting, valueAtom(frame, pixelHinting));
    storeChecked(frame, self, kScaleModeProperty, scaleMode);
    storeChecked(frame, self, kCapsProperty, caps);
    storeChecked(frame, self, kJointsProperty, joints);
    self->writeSlot(kStrokeMiterLimit, valueAtom(frame, miterLimit));
    // A null fill is a valid value: beginStrokeObject reads such a stroke as the end of the line.
    self->writeSlot(kStrokeFill, valueAtom(frame, fill));
    return razuvez::undefinedAtom;
}

// The vector in the path's slot, a new one of the element class when the
// slot holds none.
template <class Vector>
Vector* pathVector(razuvez::CompiledFrame& frame, VmObject* path, uint32_t slot, uint32_t elementClassId)
{
    // A vector already in the slot is used as it is, with what it contains, so steps add to the
    // vectors given to the constructor. The cast relies on the caller naming the vector type that
    // fits the slot.
    if (VmObject* vector = path->slotObject(slot))
        return static_cast<Vector*>(vector);
    razuvez::Toplevel* toplevel = frame.toplevel();
    auto* elementClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(elementClassId));
    razuvez::VectorBaseObject* vector = razuvez::VectorClass::of(toplevel)->newVector(elementClass, 0);
    // Stored before it is returned. The next step then finds this vector in the slot instead of
    // making another, and script reading the property sees the same one.
    path->writeSlot(slot, vector->toAtom());
    return static_cast<Vector*>(vector);
}

// The one place where the path steps write, so that each command goes in together with its
// numbers. Whoever reads the path finds its place in data by counting through the commands, and a
// command without its share would shift all that follow.
void appendPathStep(razuvez::CompiledFrame& frame, VmObject* path, PathCommand command,
                    std::initializer_list<double> values)
{
    // Both vectors are fetched before anything is pushed, so a path made without vectors has the
    // two of them from its first step on.
    auto* commands = pathVector<razuvez::IntVectorObject>(frame, path, kPathCommands, razuvez::Toplevel::kIntClassId);
    auto* data = pathVector<razuvez::DoubleVectorObject>(frame, path, kPathData, razuvez::Toplevel::kNumberClassId);
    const Atom commandAtom = razuvez::intAtom(command);
    razuvez::VectorMutators<razuvez::IntVectorObject>::push(commands, &commandAtom, 1, frame.env());
    // Six entries fit the longest step, the cubic curve. Nothing checks the count in the loop
    // below, so a longer list of values needs a larger array.
    Atom valueAtoms[6];
    uint32_t count = 0;
    for (double value : values)
        valueAtoms[count++] = frame.toAtom(value);
    razuvez::VectorMutators<razuvez::DoubleVectorObject>::push(data, valueAtoms, count, frame.env());
}

// Shared by moveTo and lineTo, which differ in the command alone: lineTo(10, 5) appends the
// command 2 and the numbers 10, 5.
template <PathCommand Command>
Atom pathPointStep(VmObject* self, double x, double y, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    appendPathStep(frame, self, Command, {x, y});
    return razuvez::undefinedAtom;
}

// The wide steps carry a first point that nothing reads.
template <PathCommand Command>
Atom pathWideStep(VmObject* self, double x, double y, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // wideLineTo(10, 5) appends the command 5 and the numbers 0, 0, 10, 5. That is as many numbers
    // as a curve takes, and the end point stands where a curve has its anchor.
    appendPathStep(frame, self, Command, {0, 0, x, y});
    return razuvez::undefinedAtom;
}

// The control point goes before the anchor, the order in which drawPath reads the four numbers.
Atom pathCurveTo(VmObject* self, double controlX, double controlY, double anchorX, double anchorY,
                 razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    appendPathStep(frame, self, kCurveTo, {controlX, controlY, anchorX, anchorY});
    return razuvez::undefinedAtom;
}

// Both control points come first and the anchor last, which makes six numbers for one command.
Atom pathCubicCurveTo(VmObject* self, double control1X, double control1Y, double control2X, double control2Y,
                      double anchorX, double anchorY, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    appendPathStep(frame, self, kCubicTo, {control1X, control1Y, control2X, control2Y, anchorX, anchorY});
    return razuvez::undefinedAtom;
}

// The first list is for native methods and stays empty, as all of these are compiled ones. Each
// class binds its script, class and instance initialisers; GraphicsEndFill has no fields and so
// just calls its super constructor. The getter and setter of a property have to name the same
// CheckedProperty, since that is where each finds its slot.
const ApiBindings kGraphicsDataBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_display_GraphicsEndFill>>(methods::GraphicsEndFill_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_GraphicsEndFill_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_GraphicsEndFill_iinit),

        compiled<&classesScriptInit<classes::zephyl_display_GraphicsSolidFill>>(methods::GraphicsSolidFill_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_GraphicsSolidFill_cinit),
        compiled<&solidFillInstanceInit>(methods::zephyl_display_GraphicsSolidFill_iinit),

        compiled<&classesScriptInit<classes::zephyl_display_GraphicsBitmapFill>>(methods::GraphicsBitmapFill_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_GraphicsBitmapFill_cinit),
        compiled<&bitmapFillInstanceInit>(methods::zephyl_display_GraphicsBitmapFill_iinit),

        compiled<&classesScriptInit<classes::zephyl_display_GraphicsGradientFill>>(
            methods::GraphicsGradientFill_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_GraphicsGradientFill_cinit),
        compiled<&gradientFillInstanceInit>(methods::zephyl_display_GraphicsGradientFill_iinit),
        compiled<&checkedGetter<kTypeProperty>>(methods::zephyl_display_GraphicsGradientFill_type_get),
        compiled<&checkedSetter<kTypeProperty>>(methods::zephyl_display_GraphicsGradientFill_type_set),
        compiled<&checkedGetter<kSpreadProperty>>(methods::zephyl_display_GraphicsGradientFill_spreadMethod_get),
        compiled<&checkedSetter<kSpreadProperty>>(methods::zephyl_display_GraphicsGradientFill_spreadMethod_set),
        compiled<&checkedGetter<kInterpolationProperty>>(
            methods::zephyl_display_GraphicsGradientFill_interpolationMethod_get),
        compiled<&checkedSetter<kInterpolationProperty>>(
            methods::zephyl_display_GraphicsGradientFill_interpolationMethod_set),

        compiled<&classesScriptInit<classes::zephyl_display_GraphicsShaderFill>>(methods::GraphicsShaderFill_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_GraphicsShaderFill_cinit),
        compiled<&shaderFillInstanceInit>(methods::zephyl_display_GraphicsShaderFill_iinit),

        compiled<&classesScriptInit<classes::zephyl_display_GraphicsPath>>(methods::GraphicsPath_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_GraphicsPath_cinit),
        compiled<&pathInstanceInit>(methods::zephyl_display_GraphicsPath_iinit),
        compiled<&checkedGetter<kWindingProperty>>(methods::zephyl_display_GraphicsPath_winding_get),
        compiled<&checkedSetter<kWindingProperty>>(methods::zephyl_display_GraphicsPath_winding_set),
        compiled<&pathPointStep<kMoveTo>>(methods::zephyl_display_GraphicsPath_moveTo),
        compiled<&pathPointStep<kLineTo>>(methods::zephyl_display_GraphicsPath_lineTo),
        compiled<&pathCurveTo>(methods::zephyl_display_GraphicsPath_curveTo),
        compiled<&pathCubicCurveTo>(methods::zephyl_display_GraphicsPath_cubicCurveTo),
        compiled<&pathWideStep<kWideLineTo>>(methods::zephyl_display_GraphicsPath_wideLineTo),
        compiled<&pathWideStep<kWideMoveTo>>(methods::zephyl_display_GraphicsPath_wideMoveTo),

        compiled<&classesScriptInit<classes::zephyl_display_GraphicsTrianglePath>>(
            methods::GraphicsTrianglePath_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_GraphicsTrianglePath_cinit),
        compiled<&trianglePathInstanceInit>(methods::zephyl_display_GraphicsTrianglePath_iinit),
        compiled<&checkedGetter<kCullingProperty>>(methods::zephyl_display_GraphicsTrianglePath_culling_get),
        compiled<&checkedSetter<kCullingProperty>>(methods::zephyl_display_GraphicsTrianglePath_culling_set),

        compiled<&classesScriptInit<classes::zephyl_display_GraphicsStroke>>(methods::GraphicsStroke_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_GraphicsStroke_cinit),
        compiled<&strokeInstanceInit>(methods::zephyl_display_GraphicsStroke_iinit),
        compiled<&checkedGetter<kScaleModeProperty>>(methods::zephyl_display_GraphicsStroke_scaleMode_get),
        compiled<&checkedSetter<kScaleModeProperty>>(methods::zephyl_display_GraphicsStroke_scaleMode_set),
        compiled<&checkedGetter<kCapsProperty>>(methods::zephyl_display_GraphicsStroke_caps_get),
        compiled<&checkedSetter<kCapsProperty>>(methods::zephyl_display_GraphicsStroke_caps_set),
        compiled<&checkedGetter<kJointsProperty>>(methods::zephyl_display_GraphicsStroke_joints_get),
        compiled<&checkedSetter<kJointsProperty>>(methods::zephyl_display_GraphicsStroke_joints_set),
    }};

} // namespace

} // namespace coreplayer::api
