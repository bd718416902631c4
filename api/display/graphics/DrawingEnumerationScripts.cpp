// The script halves of the classes naming what the drawing, bitmap and
// filter calls accept, and of the marker interfaces of the graphics data
// objects: class initialisers that store the constants, constructors that
// only run Object's.

#include <cstdint>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/display/graphics/DrawingEnumerations.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::VmObject;
using razuvez::builtin::compiled;

struct IntConstant {
    const char* name;
    int32_t value;
};

template <const IntConstant* Constants, size_t Count>
Atom intConstantsClassInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    for (size_t i = 0; i < Count; ++i)
        frame.initProperty(frame.publicName(Constants[i].name), self->toAtom(), razuvez::intAtom(Constants[i].value));
    return razuvez::undefinedAtom;
}

constexpr IntConstant kPathCommands[] = {{"NO_OP", 0},        {"MOVE_TO", 1},      {"LINE_TO", 2},
                                         {"CURVE_TO", 3},     {"WIDE_MOVE_TO", 4}, {"WIDE_LINE_TO", 5},
                                         {"CUBIC_CURVE_TO", 6}};
constexpr IntConstant kChannels[] = {{"RED", 1}, {"GREEN", 2}, {"BLUE", 4}, {"ALPHA", 8}};
constexpr IntConstant kFilterQualities[] = {{"LOW", 1}, {"MEDIUM", 2}, {"HIGH", 3}};
constexpr TypeConstant kPixelSnappings[] = {{"NEVER", "never"}, {"ALWAYS", "always"}, {"AUTO", "auto"}};
constexpr TypeConstant kColorSpaces[] = {{"COLORSPACE_AUTO", "auto"},
                                         {"COLORSPACE_4_4_4", "4:4:4"},
                                         {"COLORSPACE_4_2_2", "4:2:2"},
                                         {"COLORSPACE_4_2_0", "4:2:0"}};
constexpr TypeConstant kFilterTypes[] = {{"INNER", "inner"}, {"OUTER", "outer"}, {"FULL", "full"}};

const ApiBindings kDrawingEnumerationBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_display_IGraphicsData>>(methods::IGraphicsData_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_IGraphicsData_cinit),
        compiled<&classesScriptInit<classes::zephyl_display_IGraphicsFill>>(methods::IGraphicsFill_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_IGraphicsFill_cinit),
        compiled<&classesScriptInit<classes::zephyl_display_IGraphicsPath>>(methods::IGraphicsPath_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_IGraphicsPath_cinit),
        compiled<&classesScriptInit<classes::zephyl_display_IGraphicsStroke>>(methods::IGraphicsStroke_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_IGraphicsStroke_cinit),
        compiled<&classesScriptInit<classes::zephyl_display_IDrawCommand>>(methods::IDrawCommand_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_IDrawCommand_cinit),

        compiled<&classesScriptInit<classes::zephyl_display_GradientType>>(methods::GradientType_as_init),
        compiled<&constantsClassInit<kGradientTypes, std::size(kGradientTypes)>>(
            methods::zephyl_display_GradientType_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_GradientType_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_SpreadMethod>>(methods::SpreadMethod_as_init),
        compiled<&constantsClassInit<kSpreadMethods, std::size(kSpreadMethods)>>(
            methods::zephyl_display_SpreadMethod_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_SpreadMethod_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_InterpolationMethod>>(
            methods::InterpolationMethod_as_init),
        compiled<&constantsClassInit<kInterpolationMethods, std::size(kInterpolationMethods)>>(
            methods::zephyl_display_InterpolationMethod_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_InterpolationMethod_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_LineScaleMode>>(methods::LineScaleMode_as_init),
        compiled<&constantsClassInit<kLineScaleModes, std::size(kLineScaleModes)>>(
            methods::zephyl_display_LineScaleMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_LineScaleMode_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_CapsStyle>>(methods::CapsStyle_as_init),
        compiled<&constantsClassInit<kCapsStyles, std::size(kCapsStyles)>>(methods::zephyl_display_CapsStyle_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_CapsStyle_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_JointStyle>>(methods::JointStyle_as_init),
        compiled<&constantsClassInit<kJointStyles, std::size(kJointStyles)>>(
            methods::zephyl_display_JointStyle_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_JointStyle_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_GraphicsPathCommand>>(
            methods::GraphicsPathCommand_as_init),
        compiled<&intConstantsClassInit<kPathCommands, std::size(kPathCommands)>>(
            methods::zephyl_display_GraphicsPathCommand_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_GraphicsPathCommand_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_GraphicsPathWinding>>(
            methods::GraphicsPathWinding_as_init),
        compiled<&constantsClassInit<kPathWindings, std::size(kPathWindings)>>(
            methods::zephyl_display_GraphicsPathWinding_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_GraphicsPathWinding_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_TriangleCulling>>(methods::TriangleCulling_as_init),
        compiled<&constantsClassInit<kTriangleCullings, std::size(kTriangleCullings)>>(
            methods::zephyl_display_TriangleCulling_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_TriangleCulling_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_BitmapDataChannel>>(methods::BitmapDataChannel_as_init),
        compiled<&intConstantsClassInit<kChannels, std::size(kChannels)>>(
            methods::zephyl_display_BitmapDataChannel_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_BitmapDataChannel_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_PixelSnapping>>(methods::PixelSnapping_as_init),
        compiled<&constantsClassInit<kPixelSnappings, std::size(kPixelSnappings)>>(
            methods::zephyl_display_PixelSnapping_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_PixelSnapping_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_BitmapEncodingColorSpace>>(
            methods::BitmapEncodingColorSpace_as_init),
        compiled<&constantsClassInit<kColorSpaces, std::size(kColorSpaces)>>(
            methods::zephyl_display_BitmapEncodingColorSpace_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_BitmapEncodingColorSpace_iinit),
        compiled<&classesScriptInit<classes::zephyl_filters_BitmapFilterType>>(methods::BitmapFilterType_as_init),
        compiled<&constantsClassInit<kFilterTypes, std::size(kFilterTypes)>>(
            methods::zephyl_filters_BitmapFilterType_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_filters_BitmapFilterType_iinit),
        compiled<&classesScriptInit<classes::zephyl_filters_BitmapFilterQuality>>(
            methods::BitmapFilterQuality_as_init),
        compiled<&intConstantsClassInit<kFilterQualities, std::size(kFilterQualities)>>(
            methods::zephyl_filters_BitmapFilterQuality_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_filters_BitmapFilterQuality_iinit),
    }};

} // namespace

} // namespace coreplayer::api
