// The script halves of the Dudud3A, zephyl.display3D and
// zephyl.display3D.textures: the class definitions, the Dudud3A's and
// Context3D's natives and its two compiled methods, the buffer and program
// natives, the empty constructors of the resource classes, and the
// constant classes.

#include "api/ApiIndices.h"
#include "api/display3D/Context3DObject.h"
#include "api/display3D/Display3DResourceObjects.h"
#include "api/display3D/Dudud3AObject.h"
#include "api/display3D/IndexBuffer3DObject.h"
#include "api/display3D/Program3DObject.h"
#include "api/display3D/Texture3DObject.h"
#include "api/display3D/TextureCube3DObject.h"
#include "api/display3D/TextureRectangle3DObject.h"
#include "api/display3D/TextureVideo3DObject.h"
#include "api/display3D/VertexBuffer3DObject.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using C = Context3DObject;
using L = Dudud3AObject;

// The table is a template argument rather than a run-time one, because a class initialiser
// receives just the class object and its environment. Each table therefore gets its own
// instantiation, a plain function whose address can be bound like that of any other initialiser.
// This works because the tables are constexpr arrays at namespace scope: they have static storage,
// so their addresses are valid template arguments. A table moved inside a function as an ordinary
// local could not be used here.
template <const TypeConstant* Constants, size_t Count>
razuvez::Atom stringConstantsClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Count travels with the pointer because the array has decayed to a pointer here and its
    // length can no longer be read from it. It has to match the table exactly: too small a count
    // would leave out the last constants, too large a one would read past the array. The macro
    // below takes it from std::size, so adding or removing an entry needs no second edit.
    storeTypeConstants(frame, self, Constants, Count);
    // An initialiser works through its effect on the class object, so there is no result to hand
    // back and undefined is returned, as clearMaskClassInit does too.
    return razuvez::undefinedAtom;
}

// Defines two things per use: the table, and a pointer to the initialiser made for it. For
// example, kFillModes with its two entries yields the array kFillModes and kFillModesInit, which
// points to stringConstantsClassInit<kFillModes, 2>. The entries need the variadic parameter
// because the preprocessor does not treat braces as grouping and splits them at every comma;
// __VA_ARGS__ puts them back together. The pointer is constexpr so that it can serve as a template
// argument in the binding table. Both definitions end in their own semicolon, so the uses below
// have none.
#define CONSTANTS(name, ...)                                                                                           \
    constexpr TypeConstant name[] = {__VA_ARGS__};                                                                     \
    constexpr auto name##Init = &stringConstantsClassInit<name, std::size(name)>;

// Each pair gives the name of a constant and then its string value. The value cannot be derived
// from the name by one rule: most are camel case, but BGR_PACKED is "bgrPacked565" and
// CLAMP_U_REPEAT_V keeps its underscores as "clamp_u_repeat_v". New entries must therefore spell
// out both. Names need to be unique just within one table, since each table fills a class of its
// own; ZERO appears both here and among the stencil actions.
CONSTANTS(kBlendFactors, {"ONE", "one"}, {"ZERO", "zero"}, {"SOURCE_ALPHA", "sourceAlpha"},
          {"SOURCE_COLOR", "sourceColor"}, {"ONE_MINUS_SOURCE_ALPHA", "oneMinusSourceAlpha"},
          {"ONE_MINUS_SOURCE_COLOR", "oneMinusSourceColor"}, {"DESTINATION_ALPHA", "destinationAlpha"},
          {"DESTINATION_COLOR", "destinationColor"}, {"ONE_MINUS_DESTINATION_ALPHA", "oneMinusDestinationAlpha"},
          {"ONE_MINUS_DESTINATION_COLOR", "oneMinusDestinationColor"})
CONSTANTS(kCompareModes, {"ALWAYS", "always"}, {"NEVER", "never"}, {"LESS", "less"}, {"LESS_EQUAL", "lessEqual"},
          {"EQUAL", "equal"}, {"GREATER_EQUAL", "greaterEqual"}, {"GREATER", "greater"}, {"NOT_EQUAL", "notEqual"})
CONSTANTS(kProfiles, {"BASELINE", "baseline"}, {"BASELINE_CONSTRAINED", "baselineConstrained"},
          {"BASELINE_EXTENDED", "baselineExtended"}, {"STANDARD", "standard"},
          {"STANDARD_CONSTRAINED", "standardConstrained"}, {"STANDARD_EXTENDED", "standardExtended"},
          {"ENHANCED", "enhanced"})
CONSTANTS(kProgramTypes, {"VERTEX", "vertex"}, {"FRAGMENT", "fragment"})
CONSTANTS(kRenderModes, {"AUTO", "auto"}, {"SOFTWARE", "software"})
CONSTANTS(kStencilActions, {"KEEP", "keep"}, {"ZERO", "zero"}, {"INCREMENT_SATURATE", "incrementSaturate"},
          {"DECREMENT_SATURATE", "decrementSaturate"}, {"INVERT", "invert"}, {"INCREMENT_WRAP", "incrementWrap"},
          {"DECREMENT_WRAP", "decrementWrap"}, {"SET", "set"})
CONSTANTS(kTextureFormats, {"BGRA", "bgra"}, {"RGBA_HALF_FLOAT", "rgbaHalfFloat"}, {"COMPRESSED", "compressed"},
          {"COMPRESSED_ALPHA", "compressedAlpha"}, {"BGR_PACKED", "bgrPacked565"},
          {"BGRA_PACKED", "bgraPacked4444"})
CONSTANTS(kTriangleFaces, {"NONE", "none"}, {"BACK", "back"}, {"FRONT", "front"}, {"FRONT_AND_BACK", "frontAndBack"})
CONSTANTS(kVertexFormats, {"FLOAT_1", "float1"}, {"FLOAT_2", "float2"}, {"FLOAT_3", "float3"}, {"FLOAT_4", "float4"},
          {"BYTES_4", "bytes4"})
CONSTANTS(kWrapModes, {"REPEAT", "repeat"}, {"CLAMP", "clamp"}, {"CLAMP_U_REPEAT_V", "clamp_u_repeat_v"},
          {"REPEAT_U_CLAMP_V", "repeat_u_clamp_v"})
CONSTANTS(kTextureFilters, {"NEAREST", "nearest"}, {"LINEAR", "linear"}, {"ANISOTROPIC2X", "anisotropic2x"},
          {"ANISOTROPIC4X", "anisotropic4x"}, {"ANISOTROPIC8X", "anisotropic8x"},
          {"ANISOTROPIC16X", "anisotropic16x"})
CONSTANTS(kMipFilters, {"MIPNONE", "mipnone"}, {"MIPNEAREST", "mipnearest"}, {"MIPLINEAR", "miplinear"})
CONSTANTS(kBufferUsages, {"STATIC_DRAW", "staticDraw"}, {"DYNAMIC_DRAW", "dynamicDraw"})
CONSTANTS(kFillModes, {"WIREFRAME", "wireframe"}, {"SOLID", "solid"})

#undef CONSTANTS

// COLOR, DEPTH and STENCIL, then ALL as the three read back and combined.
razuvez::Atom clearMaskClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    // This class has its own initialiser because its values are integers, and one of them is
    // computed from the others, neither of which the string tables can express. Names, stores,
    // reads and conversions below all go through this frame, so it has to exist before the first
    // of them.
    razuvez::CompiledFrame frame(env);
    // The target of the stores is the class object itself, not an instance, so the masks become
    // static properties. The property calls take their target as an atom, and one conversion
    // serves all of them.
    const razuvez::Atom classAtom = self->toAtom();
    // The masks are separate bits, 1, 2 and 4, so a combination can be taken apart again: COLOR
    // with STENCIL is 5, which no other pair gives. A further mask would need the next free bit,
    // 8, and would also have to join the expression for ALL, which does not pick up new properties
    // by itself.
    frame.initProperty(frame.publicName("COLOR"), classAtom, razuvez::intAtom(1));
    frame.initProperty(frame.publicName("DEPTH"), classAtom, razuvez::intAtom(2));
    frame.initProperty(frame.publicName("STENCIL"), classAtom, razuvez::intAtom(4));
    // The three stores above must already have run, since this reads the properties rather than
    // repeating the numbers; ALL thus follows a change to any of the values. getProperty gives an
    // atom, not a plain integer, so each one is converted before the OR. With the present values
    // the result is 1 | 2 | 4 = 7. A property read before its store would not contribute its bit.
    const int32_t all = frame.toInt32(frame.getProperty(frame.publicName("COLOR"), classAtom)) |
                        frame.toInt32(frame.getProperty(frame.publicName("DEPTH"), classAtom)) |
                        frame.toInt32(frame.getProperty(frame.publicName("STENCIL"), classAtom));
    // The combined integer is wrapped as an atom again, so ALL has the same form as the single
    // masks and can be used wherever one of them can.
    frame.initProperty(frame.publicName("ALL"), classAtom, razuvez::intAtom(all));
    return razuvez::undefinedAtom;
}

// A constructor that only runs its base's, and a class initialiser without
// static state, for each listed class.
#define SHELL(cls) compiled<&emptyClassInit>(methods::cls##_cinit), compiled<&superOnlyInstanceInit>(methods::cls##_iinit)
// Like SHELL, but with an initialiser that has constants to store. One use expands to two bindings
// with a comma between them, and the comma after the use in the list separates the second from
// what follows. The class name is pasted into both method ids, so
// zephyl_display3D_Context3DFillMode gives ids ending in _cinit and _iinit; a misspelt name fails
// to compile. The init argument must be a compile-time constant, which holds for the constexpr
// pointers from CONSTANTS as well as for &clearMaskClassInit.
#define CONSTANT_CLASS(cls, init) compiled<init>(methods::cls##_cinit), compiled<&superOnlyInstanceInit>(methods::cls##_iinit)

// Joins a script class id to the native type of its instances. Instance must offer a static
// createInstance that takes the class closure and returns the new object. A type that merely
// inherits this function still compiles, but the name then resolves to the base's version:
// inheriting TextureBaseObject's would create a TextureBaseObject while the binding names the
// derived type. Each instantiable native class therefore needs a createInstance of its own.
template <typename Instance>
razuvez::NativeClassBinding instances(uint32_t classId)
{
    // The creation function and both types are fixed at compile time, and just the class id is
    // passed as a value. ClassClosure is the type given for the class object, Instance the one for
    // the objects made from it, so the two must not be swapped.
    return classBinding<&createClassWithInstances<&Instance::createInstance>, razuvez::ClassClosure, Instance>(classId);
}

// Three lists in fixed order: native methods, compiled methods, and classes with native instances.
// A class with native instances appears in all the places that concern it: its id in a
// classesScriptInit list, its initialisers through SHELL, and its type through instances; the
// constant classes need no instances line. Several ids may share one function: the four private
// texture setters all lead to setTextureInternal. TextureBase's dispose is bound once, to a static
// function that calls the virtual dispose, so a texture class changes its disposal by overriding
// that, without a further entry.
const ApiBindings kDisplay3DBindings{
    {
        native<&L::getContext3D>(methods::zephyl_display_Dudud3A_context3D_get),
        native<&L::requestContext3D>(methods::zephyl_display_Dudud3A_requestContext3D),
        native<&L::requestContext3DMatchingProfiles>(methods::zephyl_display_Dudud3A_requestContext3DMatchingProfiles),
        native<&L::getX>(methods::zephyl_display_Dudud3A_x_get),
        native<&L::setX>(methods::zephyl_display_Dudud3A_x_set),
        native<&L::getY>(methods::zephyl_display_Dudud3A_y_get),
        native<&L::setY>(methods::zephyl_display_Dudud3A_y_set),
        native<&L::getVisible>(methods::zephyl_display_Dudud3A_visible_get),
        native<&L::setVisible>(methods::zephyl_display_Dudud3A_visible_set),
        native<&L::stageDudud3As>(methods::zephyl_display_Stage_dudud3As_get),
        native<&Program3DObject::upload>(methods::zephyl_display3D_Program3D_upload),
        native<&Program3DObject::dispose>(methods::zephyl_display3D_Program3D_dispose),
        native<&IndexBuffer3DObject::uploadFromVector>(methods::zephyl_display3D_IndexBuffer3D_uploadFromVector),
        native<&IndexBuffer3DObject::uploadFromByteArray>(methods::zephyl_display3D_IndexBuffer3D_uploadFromByteArray),
        native<&IndexBuffer3DObject::dispose>(methods::zephyl_display3D_IndexBuffer3D_dispose),
        native<&VertexBuffer3DObject::uploadFromVector>(methods::zephyl_display3D_VertexBuffer3D_uploadFromVector),
        native<&VertexBuffer3DObject::uploadFromByteArray>(
            methods::zephyl_display3D_VertexBuffer3D_uploadFromByteArray),
        native<&VertexBuffer3DObject::dispose>(methods::zephyl_display3D_VertexBuffer3D_dispose),
        native<&TextureBaseObject::disposeNative>(methods::zephyl_display3D_textures_TextureBase_dispose),
        native<&Texture3DObject::uploadFromBitmapData>(methods::zephyl_display3D_textures_Texture_uploadFromBitmapData),
        native<&Texture3DObject::uploadFromByteArray>(methods::zephyl_display3D_textures_Texture_uploadFromByteArray),
        native<&Texture3DObject::uploadCompressedTextureFromByteArray>(
            methods::zephyl_display3D_textures_Texture_uploadCompressedTextureFromByteArray),
        native<&Texture3DObject::uploadFromBitmapDataAsync>(
            methods::zephyl_display3D_textures_Texture_uploadFromBitmapDataAsync),
        native<&Texture3DObject::uploadFromByteArrayAsync>(
            methods::zephyl_display3D_textures_Texture_uploadFromByteArrayAsync),
        native<&TextureRectangle3DObject::uploadFromBitmapDataAsync>(
            methods::zephyl_display3D_textures_RectangleTexture_uploadFromBitmapDataAsync),
        native<&TextureRectangle3DObject::uploadFromByteArrayAsync>(
            methods::zephyl_display3D_textures_RectangleTexture_uploadFromByteArrayAsync),
        native<&TextureCube3DObject::uploadCompressedTextureFromByteArray>(
            methods::zephyl_display3D_textures_CubeTexture_uploadCompressedTextureFromByteArray),
        native<&TextureRectangle3DObject::uploadFromBitmapData>(
            methods::zephyl_display3D_textures_RectangleTexture_uploadFromBitmapData),
        native<&TextureRectangle3DObject::uploadFromByteArray>(
            methods::zephyl_display3D_textures_RectangleTexture_uploadFromByteArray),
        native<&TextureVideo3DObject::attachNetStream>(
            methods::zephyl_display3D_textures_VideoTexture_attachNetStream),
        native<&TextureVideo3DObject::attachCamera>(methods::zephyl_display3D_textures_VideoTexture_attachCamera),
        native<&TextureVideo3DObject::videoWidth>(methods::zephyl_display3D_textures_VideoTexture_videoWidth_get),
        native<&TextureVideo3DObject::videoHeight>(methods::zephyl_display3D_textures_VideoTexture_videoHeight_get),
        native<&TextureCube3DObject::uploadFromBitmapData>(
            methods::zephyl_display3D_textures_CubeTexture_uploadFromBitmapData),
        native<&TextureCube3DObject::uploadFromByteArray>(
            methods::zephyl_display3D_textures_CubeTexture_uploadFromByteArray),
        native<&C::supportsVideoTexture>(methods::zephyl_display3D_Context3D_static_supportsVideoTexture_get),
        native<&C::driverInfo>(methods::zephyl_display3D_Context3D_driverInfo_get),
        native<&C::profile>(methods::zephyl_display3D_Context3D_profile_get),
        native<&C::totalGPUMemory>(methods::zephyl_display3D_Context3D_totalGPUMemory_get),
        native<&C::getEnableErrorChecking>(methods::zephyl_display3D_Context3D_enableErrorChecking_get),
        native<&C::setEnableErrorChecking>(methods::zephyl_display3D_Context3D_enableErrorChecking_set),
        native<&C::backBufferWidth>(methods::zephyl_display3D_Context3D_backBufferWidth_get),
        native<&C::backBufferHeight>(methods::zephyl_display3D_Context3D_backBufferHeight_get),
        native<&C::maxBackBufferWidth>(methods::zephyl_display3D_Context3D_maxBackBufferWidth_get),
        native<&C::setMaxBackBufferWidth>(methods::zephyl_display3D_Context3D_maxBackBufferWidth_set),
        native<&C::maxBackBufferHeight>(methods::zephyl_display3D_Context3D_maxBackBufferHeight_get),
        native<&C::setMaxBackBufferHeight>(methods::zephyl_display3D_Context3D_maxBackBufferHeight_set),
        native<&C::configureBackBuffer>(methods::zephyl_display3D_Context3D_configureBackBuffer),
        native<&C::setFillMode>(methods::zephyl_display3D_Context3D_setFillMode),
        native<&C::disposeNative>(methods::zephyl_display3D_Context3D_dispose),
        native<&C::clear>(methods::zephyl_display3D_Context3D_clear),
        native<&C::drawTriangles>(methods::zephyl_display3D_Context3D_drawTriangles),
        native<&C::drawTrianglesInstanced>(methods::zephyl_display3D_Context3D_drawTrianglesInstanced),
        native<&C::present>(methods::zephyl_display3D_Context3D_present),
        native<&C::setVertexBufferAt>(methods::zephyl_display3D_Context3D_setVertexBufferAt),
        native<&C::setProgram>(methods::zephyl_display3D_Context3D_setProgram),
        native<&C::setProgramConstantsFromVector>(methods::zephyl_display3D_Context3D_setProgramConstantsFromVector),
        native<&C::setProgramConstantsFromMatrix>(methods::zephyl_display3D_Context3D_setProgramConstantsFromMatrix),
        native<&C::setProgramConstantsFromByteArray>(
            methods::zephyl_display3D_Context3D_setProgramConstantsFromByteArray),
        native<&C::createIndexBuffer>(methods::zephyl_display3D_Context3D_createIndexBuffer),
        native<&C::createVertexBuffer>(methods::zephyl_display3D_Context3D_createVertexBuffer),
        native<&C::createVertexBufferForInstances>(methods::zephyl_display3D_Context3D_createVertexBufferForInstances),
        native<&C::createProgram>(methods::zephyl_display3D_Context3D_createProgram),
        native<&C::createTexture>(methods::zephyl_display3D_Context3D_createTexture),
        native<&C::createCubeTexture>(methods::zephyl_display3D_Context3D_createCubeTexture),
        native<&C::createRectangleTexture>(methods::zephyl_display3D_Context3D_createRectangleTexture),
        native<&C::createVideoTexture>(methods::zephyl_display3D_Context3D_createVideoTexture),
        native<&C::setStencilActions>(methods::zephyl_display3D_Context3D_setStencilActions),
        native<&C::setStencilReferenceValue>(methods::zephyl_display3D_Context3D_setStencilReferenceValue),
        native<&C::setDepthTest>(methods::zephyl_display3D_Context3D_setDepthTest),
        native<&C::setScissorRectangle>(methods::zephyl_display3D_Context3D_setScissorRectangle),
        native<&C::setSamplerStateAt>(methods::zephyl_display3D_Context3D_setSamplerStateAt),
        native<&C::setCulling>(methods::zephyl_display3D_Context3D_setCulling),
        native<&C::setRenderToBackBuffer>(methods::zephyl_display3D_Context3D_setRenderToBackBuffer),
        native<&C::setBlendFactors>(methods::zephyl_display3D_Context3D_setBlendFactors),
        native<&C::setColorMask>(methods::zephyl_display3D_Context3D_setColorMask),
        native<&C::drawToBitmapData>(methods::zephyl_display3D_Context3D_drawToBitmapData),
        native<&C::setTextureInternal>(methods::zephyl_display3D_Context3D_private_setTextureInternal),
        native<&C::setTextureInternal>(methods::zephyl_display3D_Context3D_private_setCubeTextureInternal),
        native<&C::setTextureInternal>(methods::zephyl_display3D_Context3D_private_setRectangleTextureInternal),
        native<&C::setTextureInternal>(methods::zephyl_display3D_Context3D_private_setVideoTextureInternal),
        native<&C::setRenderToTextureInternal>(methods::zephyl_display3D_Context3D_private_setRenderToTextureInternal),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_display_Dudud3A>>(methods::Dudud3A_as_init),
        SHELL(zephyl_display_Dudud3A),
        compiled<&classesScriptInit<
            classes::zephyl_display3D_Program3D, classes::zephyl_display3D_IndexBuffer3D,
            classes::zephyl_display3D_VertexBuffer3D, classes::zephyl_display3D_Context3D,
            classes::zephyl_display3D_Context3DBlendFactor, classes::zephyl_display3D_Context3DClearMask,
            classes::zephyl_display3D_Context3DCompareMode, classes::zephyl_display3D_Context3DProfile,
            classes::zephyl_display3D_Context3DProgramType, classes::zephyl_display3D_Context3DRenderMode,
            classes::zephyl_display3D_Context3DStencilAction, classes::zephyl_display3D_Context3DTextureFormat,
            classes::zephyl_display3D_Context3DTriangleFace, classes::zephyl_display3D_Context3DVertexBufferFormat,
            classes::zephyl_display3D_Context3DWrapMode, classes::zephyl_display3D_Context3DTextureFilter,
            classes::zephyl_display3D_Context3DMipFilter, classes::zephyl_display3D_Context3DBufferUsage,
            classes::zephyl_display3D_Context3DFillMode>>(methods::Display3D_as_init),
        compiled<&classesScriptInit<
            classes::zephyl_display3D_textures_TextureBase, classes::zephyl_display3D_textures_Texture,
            classes::zephyl_display3D_textures_CubeTexture, classes::zephyl_display3D_textures_RectangleTexture,
            classes::zephyl_display3D_textures_VideoTexture>>(methods::Textures3D_as_init),
        SHELL(zephyl_display3D_Program3D),
        SHELL(zephyl_display3D_IndexBuffer3D),
        SHELL(zephyl_display3D_VertexBuffer3D),
        SHELL(zephyl_display3D_Context3D),
        compiled<&C::setTextureAt>(methods::zephyl_display3D_Context3D_setTextureAt),
        compiled<&C::setRenderToTexture>(methods::zephyl_display3D_Context3D_setRenderToTexture),
        SHELL(zephyl_display3D_textures_TextureBase),
        SHELL(zephyl_display3D_textures_Texture),
        SHELL(zephyl_display3D_textures_CubeTexture),
        SHELL(zephyl_display3D_textures_RectangleTexture),
        SHELL(zephyl_display3D_textures_VideoTexture),
        CONSTANT_CLASS(zephyl_display3D_Context3DBlendFactor, kBlendFactorsInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DClearMask, &clearMaskClassInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DCompareMode, kCompareModesInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DProfile, kProfilesInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DProgramType, kProgramTypesInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DRenderMode, kRenderModesInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DStencilAction, kStencilActionsInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DTextureFormat, kTextureFormatsInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DTriangleFace, kTriangleFacesInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DVertexBufferFormat, kVertexFormatsInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DWrapMode, kWrapModesInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DTextureFilter, kTextureFiltersInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DMipFilter, kMipFiltersInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DBufferUsage, kBufferUsagesInit),
        CONSTANT_CLASS(zephyl_display3D_Context3DFillMode, kFillModesInit),
    },
    {
        instances<Dudud3AObject>(classes::zephyl_display_Dudud3A),
        instances<Context3DObject>(classes::zephyl_display3D_Context3D),
        instances<Program3DObject>(classes::zephyl_display3D_Program3D),
        instances<IndexBuffer3DObject>(classes::zephyl_display3D_IndexBuffer3D),
        instances<VertexBuffer3DObject>(classes::zephyl_display3D_VertexBuffer3D),
        instances<TextureBaseObject>(classes::zephyl_display3D_textures_TextureBase),
        instances<Texture3DObject>(classes::zephyl_display3D_textures_Texture),
        instances<TextureCube3DObject>(classes::zephyl_display3D_textures_CubeTexture),
        instances<TextureRectangle3DObject>(classes::zephyl_display3D_textures_RectangleTexture),
        instances<TextureVideo3DObject>(classes::zephyl_display3D_textures_VideoTexture),
    }};

#undef SHELL
#undef CONSTANT_CLASS

} // namespace

} // namespace coreplayer::api
