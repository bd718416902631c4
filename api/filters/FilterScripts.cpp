// The script halves of the filter classes: constructors that set their
// parameters through the properties in a fixed order (which decides the
// error raised first), clones that read every parameter back through the
// getters into a new filter of the class, the shader filter's extension
// edges over its extension rectangle, the class initialisers of the mode
// names, and the registration of the natives.

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/events/EventShape.h"
#include "api/filters/BitmapFilterObject.h"
#include "api/filters/ShaderFilterObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Filter = BitmapFilterObject;
using Setting = std::pair<const char*, Atom>;

// The bevel list below is the longest with 12 names, so this is the smallest value that holds them
// all. filterClone writes its arguments into an array of this size plus one, so a longer parameter
// list needs this number raised with it.
constexpr size_t kMaxParameters = 12;

// Each setting through its property, in order.
void setInOrder(razuvez::CompiledFrame& frame, VmObject* self, std::initializer_list<Setting> settings)
{
    // The braced list is evaluated in full before the call, so all values are atoms by the time
    // the first setter runs. A setter that raises ends the loop: the settings before it stay made
    // and those after it are not tried, which is why the order of a list is part of the behaviour.
    for (const auto& [name, value] : settings)
        frame.setProperty(frame.publicName(name), self->toAtom(), value);
}

// A setting made only for an argument that converts to true.
void setIfGiven(razuvez::CompiledFrame& frame, VmObject* self, const char* name, Atom value)
{
    // Null and undefined convert to false, so the property keeps what the new filter started with
    // and its setter does not see the null. An object converts to true whatever it holds, so an
    // empty array still counts as given and is passed on.
    if (frame.toBoolean(value))
        frame.setProperty(frame.publicName(name), self->toAtom(), value);
}

// A new filter of the class from the parameters read through the getters,
// in the constructor's order.
template <uint32_t ClassId, const char* const* Parameters, size_t Count>
Atom filterClone(VmObject* self, razuvez::MethodEnv* env)
{
    // The method's own environment supplies the toplevel, so the class and the public names below
    // are looked up where the method was defined.
    razuvez::CompiledFrame frame(env);
    // The class comes from the template argument and not from self, so an object of a script
    // subclass that inherits this method is cloned into the built-in class.
    VmObject* filterClass = PlayerToplevel::from(frame.toplevel())->apiClass(ClassId);
    // Slot 0 holds the class as the receiver of the construct call and the arguments start at slot
    // 1, hence the one extra element.
    Atom argv[kMaxParameters + 1] = {filterClass->toAtom()};
    // The position in the list decides which argument a value becomes. For the blur filter, blurX,
    // blurY and quality go to argv[1], argv[2] and argv[3]. Reading by public name runs the script
    // getters, and an error raised by one of them leaves before a new filter exists.
    for (size_t i = 0; i < Count; ++i)
        argv[i + 1] = frame.getProperty(frame.publicName(Parameters[i]), self->toAtom());
    // The count leaves out the receiver in slot 0: a blur clone passes 3 with four slots filled.
    // The constructor then runs as for a script's own new, so the values go through the setters
    // and their checks once more.
    return filterClass->construct(int32_t(Count), argv);
}

// The base class has no parameters to copy and its instances are refused in the class list below,
// so its clone gives null. The filter classes bind their own clone over it through
// VYR_CLASS_SCRIPT.
Atom bitmapFilterClone(VmObject*, razuvez::MethodEnv*)
{
    return razuvez::nullObjectAtom;
}

// The names stand in the order of the constructor's arguments, which is not the order in which the
// constructor sets them: strength comes before quality here and after it there. Swapping the two
// here would hand a clone its strength as quality, since filterClone passes them by position as
// argv[7] and argv[8].
constexpr const char* kDropShadowParameters[] = {"distance", "angle",    "color",    "alpha",
                                                 "blurX",    "blurY",    "strength", "quality",
                                                 "inner",    "knockout", "hideObject"};
// The drop shadow's list without distance, angle and hideObject, which leaves eight names for the
// eight arguments of glowInstanceInit.
constexpr const char* kGlowParameters[] = {"color",    "alpha",   "blurX", "blurY",
                                           "strength", "quality", "inner", "knockout"};
// These twelve names fill argv[1] to argv[12] in filterClone, the whole of the room kMaxParameters
// gives.
constexpr const char* kBevelParameters[] = {"distance",    "angle", "highlightColor", "highlightAlpha",
                                            "shadowColor", "shadowAlpha", "blurX",    "blurY",
                                            "strength",    "quality",     "type",     "knockout"};
// Both gradient filters use this list, as they share one constructor. The three arrays sit between
// angle and blurX, as in its signature.
constexpr const char* kGradientParameters[] = {"distance", "angle",    "colors",  "alphas", "ratios",  "blurX",
                                               "blurY",    "strength", "quality", "type",   "knockout"};
// Here the argument order and the order of setting agree.
constexpr const char* kBlurParameters[] = {"blurX", "blurY", "quality"};
// A null read from the getter is harmless in a clone, since the constructor skips a matrix that
// converts to false.
constexpr const char* kColorMatrixParameters[] = {"matrix"};
// Nine names in the order of convolutionInstanceInit's arguments; the two sizes come before the
// matrix they describe.
constexpr const char* kConvolutionParameters[] = {"matrixX", "matrixY",       "matrix", "divisor", "bias",
                                                  "preserveAlpha", "clamp", "color",  "alpha"};
// mapBitmap and mapPoint may read as null, and the constructor then leaves both unset in the clone
// as well.
constexpr const char* kDisplacementParameters[] = {"mapBitmap", "mapPoint", "componentX", "componentY", "scaleX",
                                                   "scaleY",    "mode",     "color",      "alpha"};
// The getter returns the Shader object itself, so a clone runs the same Shader as its source. A
// filter without a shader reads as null here, which the constructor skips, so it can be cloned
// too.
constexpr const char* kShaderParameters[] = {"shader"};

// The arguments arrive already converted to their declared types, so what can still raise here is
// the base constructor or a setter. The kind of the filter was fixed when the instance was created
// and is not touched here.
Atom dropShadowInstanceInit(VmObject* self, double distance, double angle, uint32_t color, double alpha,
                            double blurX, double blurY, double strength, int32_t quality, bool inner, bool knockout,
                            bool hideObject, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The base constructor takes no arguments and has to run before the first property is set.
    constructSuper(env, self->toAtom(), {});
    // Quality is set before strength although the signature has them the other way round. If both
    // values were refused, the error for quality would be the one a script sees.
    setInOrder(frame, self,
               {{"distance", valueAtom(frame, distance)}, {"angle", valueAtom(frame, angle)},
                {"color", valueAtom(frame, color)}, {"alpha", valueAtom(frame, alpha)},
                {"blurX", valueAtom(frame, blurX)}, {"blurY", valueAtom(frame, blurY)},
                {"quality", valueAtom(frame, quality)}, {"strength", valueAtom(frame, strength)},
                {"inner", valueAtom(frame, inner)}, {"knockout", valueAtom(frame, knockout)},
                {"hideObject", valueAtom(frame, hideObject)}});
    return razuvez::undefinedAtom;
}

// Follows the drop shadow's pattern for the properties the two share, with quality again set ahead
// of strength.
Atom glowInstanceInit(VmObject* self, uint32_t color, double alpha, double blurX, double blurY, double strength,
                      int32_t quality, bool inner, bool knockout, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    setInOrder(frame, self,
               {{"color", valueAtom(frame, color)}, {"alpha", valueAtom(frame, alpha)},
                {"blurX", valueAtom(frame, blurX)}, {"blurY", valueAtom(frame, blurY)},
                {"quality", valueAtom(frame, quality)}, {"strength", valueAtom(frame, strength)},
                {"inner", valueAtom(frame, inner)}, {"knockout", valueAtom(frame, knockout)}});
    return razuvez::undefinedAtom;
}

// The type goes through setInOrder like the numbers, so a null string reaches the type setter and
// is judged there, unlike the null arrays of the gradient filters, which are skipped.
Atom bevelInstanceInit(VmObject* self, double distance, double angle, uint32_t highlightColor, double highlightAlpha,
                       uint32_t shadowColor, double shadowAlpha, double blurX, double blurY, double strength,
                       int32_t quality, String* type, bool knockout, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // Both colour and alpha pairs are set before the blur, and quality before strength. The list
    // has twelve settings for the twelve arguments, so a new argument needs an entry here and in
    // kBevelParameters.
    setInOrder(frame, self,
               {{"distance", valueAtom(frame, distance)}, {"angle", valueAtom(frame, angle)},
                {"highlightColor", valueAtom(frame, highlightColor)},
                {"highlightAlpha", valueAtom(frame, highlightAlpha)}, {"shadowColor", valueAtom(frame, shadowColor)},
                {"shadowAlpha", valueAtom(frame, shadowAlpha)}, {"blurX", valueAtom(frame, blurX)},
                {"blurY", valueAtom(frame, blurY)}, {"quality", valueAtom(frame, quality)},
                {"strength", valueAtom(frame, strength)}, {"type", valueAtom(frame, type)},
                {"knockout", valueAtom(frame, knockout)}});
    return razuvez::undefinedAtom;
}

// Serves the gradient glow and the gradient bevel alike. What tells the two apart is the record
// kind that their class bindings give to createInstance, so nothing here depends on which one is
// being built.
Atom gradientInstanceInit(VmObject* self, double distance, double angle, VmObject* colors, VmObject* alphas,
                          VmObject* ratios, double blurX, double blurY, double strength, int32_t quality,
                          String* type, bool knockout, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // The settings are split in three so that the arrays keep their place after angle and before
    // blurX while still being optional.
    setInOrder(frame, self, {{"distance", valueAtom(frame, distance)}, {"angle", valueAtom(frame, angle)}});
    // Each array is tested by itself, so a script may give colors and leave alphas and ratios
    // null; the setters of those two are then not called.
    setIfGiven(frame, self, "colors", valueAtom(frame, colors));
    setIfGiven(frame, self, "alphas", valueAtom(frame, alphas));
    setIfGiven(frame, self, "ratios", valueAtom(frame, ratios));
    setInOrder(frame, self,
               {{"blurX", valueAtom(frame, blurX)}, {"blurY", valueAtom(frame, blurY)},
                {"quality", valueAtom(frame, quality)}, {"strength", valueAtom(frame, strength)},
                {"type", valueAtom(frame, type)}, {"knockout", valueAtom(frame, knockout)}});
    return razuvez::undefinedAtom;
}

// Quality is set last, so an error from either blur setter is raised ahead of one from quality.
Atom blurInstanceInit(VmObject* self, double blurX, double blurY, int32_t quality, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    setInOrder(frame, self,
               {{"blurX", valueAtom(frame, blurX)}, {"blurY", valueAtom(frame, blurY)},
                {"quality", valueAtom(frame, quality)}});
    return razuvez::undefinedAtom;
}

Atom colorMatrixInstanceInit(VmObject* self, VmObject* matrix, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // Without a matrix the filter keeps the one its record was created with.
    setIfGiven(frame, self, "matrix", valueAtom(frame, matrix));
    return razuvez::undefinedAtom;
}

Atom convolutionInstanceInit(VmObject* self, double matrixX, double matrixY, VmObject* matrix, double divisor,
                             double bias, bool preserveAlpha, bool clamp, uint32_t color, double alpha,
                             razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // The sizes are set ahead of the matrix, so the matrix setter runs on a filter that already
    // has its final matrixX and matrixY.
    setInOrder(frame, self, {{"matrixX", valueAtom(frame, matrixX)}, {"matrixY", valueAtom(frame, matrixY)}});
    // A null matrix is skipped, but the settings after it are still made.
    setIfGiven(frame, self, "matrix", valueAtom(frame, matrix));
    setInOrder(frame, self,
               {{"divisor", valueAtom(frame, divisor)}, {"bias", valueAtom(frame, bias)},
                {"preserveAlpha", valueAtom(frame, preserveAlpha)}, {"clamp", valueAtom(frame, clamp)},
                {"color", valueAtom(frame, color)}, {"alpha", valueAtom(frame, alpha)}});
    return razuvez::undefinedAtom;
}

// The map and its point are optional and come first; the remaining seven settings are made whether
// or not a map was given.
Atom displacementInstanceInit(VmObject* self, VmObject* mapBitmap, VmObject* mapPoint, uint32_t componentX,
                              uint32_t componentY, double scaleX, double scaleY, String* mode, uint32_t color,
                              double alpha, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // With null for both, neither setter runs and the first one called is that of componentX.
    setIfGiven(frame, self, "mapBitmap", valueAtom(frame, mapBitmap));
    setIfGiven(frame, self, "mapPoint", valueAtom(frame, mapPoint));
    setInOrder(frame, self,
               {{"componentX", valueAtom(frame, componentX)}, {"componentY", valueAtom(frame, componentY)},
                {"scaleX", valueAtom(frame, scaleX)}, {"scaleY", valueAtom(frame, scaleY)},
                {"mode", valueAtom(frame, mode)}, {"color", valueAtom(frame, color)},
                {"alpha", valueAtom(frame, alpha)}});
    return razuvez::undefinedAtom;
}

// The shader is taken as an untyped atom, so a script can pass a value of another type. False, 0
// and an empty string convert to false and are skipped like null, while 5 converts to true,
// reaches setShader and raises ArgumentError 2171 because it is not an object.
Atom shaderInstanceInit(VmObject* self, Atom shader, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    setIfGiven(frame, self, "shader", shader);
    return razuvez::undefinedAtom;
}

// ---- The shader filter's edges ------------------------------------------------------------

// Each edge is the extension rectangle's own, so a set moves only that
// edge: left and top keep the opposite edge where it was.
template <const char* Edge>
int32_t extensionGetter(VmObject* self, razuvez::MethodEnv* env)
{
    // The getter of _extendBy makes a new rectangle from the record, and the edge is read from
    // that. With a left of 2 and a right of 5 the rectangle has x 2 and width 3, so its right edge
    // reads as 5 again.
    razuvez::CompiledFrame frame(env);
    const Atom extension = frame.getProperty(frame.publicName("_extendBy"), self->toAtom());
    return frame.toInt32(frame.getProperty(frame.publicName(Edge), extension));
}

// Works by read, change and write back, because the rectangle that _extendBy returns is a copy.
// With a left of 2 and a right of 5, setting left to 4 turns x 2, width 3 into x 4, width 1, and
// the write back stores 4 and 5.
template <const char* Edge>
Atom extensionSetter(VmObject* self, int32_t value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom extension = frame.getProperty(frame.publicName("_extendBy"), self->toAtom());
    // This changes the temporary rectangle only. The value is passed as a double to match the
    // Number edges of a rectangle.
    frame.setProperty(frame.publicName(Edge), extension, valueAtom(frame, double(value)));
    // Without this set the change would be lost with the copy. It also puts the new edge through
    // setExtendBy's check, so a negative edge raises there and the record keeps its old values.
    frame.setProperty(frame.publicName("_extendBy"), self->toAtom(), extension);
    return razuvez::undefinedAtom;
}

// The edge names are named arrays because a string literal cannot be a template argument. Each
// array gives its own getter and setter function, which the bindings need as they take plain
// function addresses.
constexpr char kLeft[] = "left";
constexpr char kTop[] = "top";
constexpr char kRight[] = "right";
constexpr char kBottom[] = "bottom";

// Each entry pairs the name of a script constant with its string value, the form in which a mode
// is passed to the displacement filter.
constexpr TypeConstant kDisplacementModes[] = {
    {"WRAP", "wrap"}, {"CLAMP", "clamp"}, {"IGNORE", "ignore"}, {"COLOR", "color"}};
// The table's length is taken with std::size where it is bound, so a new mode needs an entry here
// and no count to update.
constexpr TypeConstant kBlendModes[] = {
    {"NORMAL", "normal"},         {"LAYER", "layer"},         {"MULTIPLY", "multiply"}, {"SCREEN", "screen"},
    {"LIGHTEN", "lighten"},       {"DARKEN", "darken"},       {"ADD", "add"},           {"SUBTRACT", "subtract"},
    {"DIFFERENCE", "difference"}, {"INVERT", "invert"},       {"OVERLAY", "overlay"},   {"HARDLIGHT", "hardlight"},
    {"ALPHA", "alpha"},           {"ERASE", "erase"},         {"SHADER", "shader"}};

// The natives of a class with the accessors named, bound to the shared
// handlers.
#define VYR_ACCESSOR(Class, property, Getter, Setter)                                                            \
    native<&Filter::Getter>(methods::zephyl_filters_##Class##_##property##_get),                              \
        native<&Filter::Setter>(methods::zephyl_filters_##Class##_##property##_set)

// The five properties shared by the drop shadow, glow, bevel and gradient filters. As a macro body
// is expanded only where it is used, VYR_ACCESSOR must stay defined until after the table below.
#define VYR_SHADOW_TAIL(Class)                                                                                   \
    VYR_ACCESSOR(Class, blurX, getBlurX, setBlurX), VYR_ACCESSOR(Class, blurY, getBlurY, setBlurY),               \
        VYR_ACCESSOR(Class, strength, getStrength, setStrength),                                                 \
        VYR_ACCESSOR(Class, quality, getQuality, setQuality), VYR_ACCESSOR(Class, knockout, getKnockout, setKnockout)

// Kept apart from the shadow properties because the glow filter has those but neither distance nor
// angle.
#define VYR_MOVE(Class)                                                                                          \
    VYR_ACCESSOR(Class, distance, getDistance, setDistance), VYR_ACCESSOR(Class, angle, getAngle, setAngle)

// Expands to eleven properties, 2 + 5 + 1 + 3, the same eleven that kGradientParameters lists, so
// the clone finds a getter for each name it reads.
#define VYR_GRADIENT(Class)                                                                                      \
    VYR_MOVE(Class), VYR_SHADOW_TAIL(Class), VYR_ACCESSOR(Class, type, getType, setType),                        \
        VYR_ACCESSOR(Class, colors, getColors, setColors), VYR_ACCESSOR(Class, alphas, getAlphas, setAlphas),    \
        VYR_ACCESSOR(Class, ratios, getRatios, setRatios)

// Binds a filter class's script initialiser, class initialiser, constructor and clone. Parameters
// must be the array itself and not a pointer to it, since std::size supplies the clone's argument
// count. Init and Parameters have to agree in order, which the compiler does not check.
#define VYR_CLASS_SCRIPT(Class, Init, Parameters)                                                                \
    compiled<&classesScriptInit<classes::zephyl_filters_##Class>>(methods::Class##_as_init),                    \
        compiled<&emptyClassInit>(methods::zephyl_filters_##Class##_cinit),                                      \
        compiled<&Init>(methods::zephyl_filters_##Class##_iinit),                                                \
        compiled<&filterClone<classes::zephyl_filters_##Class, Parameters, std::size(Parameters)>>(              \
            methods::zephyl_filters_##Class##_clone)

// Kind is built into the createInstance function, so the record knows its kind before the
// constructor's first setter runs.
#define VYR_FILTER_CLASS(Class, Kind)                                                                            \
    classBinding<&createClassWithInstances<&Filter::createInstance<FilterRecord::Kind>>, razuvez::ClassClosure, \
                 Filter>(classes::zephyl_filters_##Class)

// The three lists hold the native accessors, the script bodies and the classes with their instance
// makers. A property's name may differ from its handler's: the bevel's highlightColor and
// highlightAlpha use the handlers of color and alpha, and only its shadow pair has its own.
// ShaderFilter departs from the pattern: its edges are script bodies over the native _extendBy,
// and its instances are ShaderFilterObjects. BitmapFilter's maker is refuseInstance. A new filter
// class needs entries in all three lists.
const ApiBindings kFilterBindings{
    {
        VYR_MOVE(DropShadowFilter),
        VYR_SHADOW_TAIL(DropShadowFilter),
        VYR_ACCESSOR(DropShadowFilter, color, getColor, setColor),
        VYR_ACCESSOR(DropShadowFilter, alpha, getAlpha, setAlpha),
        VYR_ACCESSOR(DropShadowFilter, inner, getInner, setInner),
        VYR_ACCESSOR(DropShadowFilter, hideObject, getHideObject, setHideObject),

        VYR_SHADOW_TAIL(GlowFilter),
        VYR_ACCESSOR(GlowFilter, color, getColor, setColor),
        VYR_ACCESSOR(GlowFilter, alpha, getAlpha, setAlpha),
        VYR_ACCESSOR(GlowFilter, inner, getInner, setInner),

        VYR_MOVE(BevelFilter),
        VYR_SHADOW_TAIL(BevelFilter),
        VYR_ACCESSOR(BevelFilter, highlightColor, getColor, setColor),
        VYR_ACCESSOR(BevelFilter, highlightAlpha, getAlpha, setAlpha),
        VYR_ACCESSOR(BevelFilter, shadowColor, getShadowColor, setShadowColor),
        VYR_ACCESSOR(BevelFilter, shadowAlpha, getShadowAlpha, setShadowAlpha),
        VYR_ACCESSOR(BevelFilter, type, getType, setType),

        VYR_GRADIENT(GradientGlowFilter),
        VYR_GRADIENT(GradientBevelFilter),

        VYR_ACCESSOR(BlurFilter, blurX, getBlurX, setBlurX),
        VYR_ACCESSOR(BlurFilter, blurY, getBlurY, setBlurY),
        VYR_ACCESSOR(BlurFilter, quality, getQuality, setQuality),

        VYR_ACCESSOR(ColorMatrixFilter, matrix, getMatrix, setMatrix),

        VYR_ACCESSOR(ConvolutionFilter, matrixX, getMatrixX, setMatrixX),
        VYR_ACCESSOR(ConvolutionFilter, matrixY, getMatrixY, setMatrixY),
        VYR_ACCESSOR(ConvolutionFilter, matrix, getMatrix, setMatrix),
        VYR_ACCESSOR(ConvolutionFilter, divisor, getDivisor, setDivisor),
        VYR_ACCESSOR(ConvolutionFilter, bias, getBias, setBias),
        VYR_ACCESSOR(ConvolutionFilter, preserveAlpha, getPreserveAlpha, setPreserveAlpha),
        VYR_ACCESSOR(ConvolutionFilter, clamp, getClamp, setClamp),
        VYR_ACCESSOR(ConvolutionFilter, color, getColor, setColor),
        VYR_ACCESSOR(ConvolutionFilter, alpha, getAlpha, setAlpha),

        VYR_ACCESSOR(DisplacementMapFilter, mapBitmap, getMapBitmap, setMapBitmap),
        VYR_ACCESSOR(DisplacementMapFilter, mapPoint, getMapPoint, setMapPoint),
        VYR_ACCESSOR(DisplacementMapFilter, componentX, getComponentX, setComponentX),
        VYR_ACCESSOR(DisplacementMapFilter, componentY, getComponentY, setComponentY),
        VYR_ACCESSOR(DisplacementMapFilter, scaleX, getScaleX, setScaleX),
        VYR_ACCESSOR(DisplacementMapFilter, scaleY, getScaleY, setScaleY),
        VYR_ACCESSOR(DisplacementMapFilter, mode, getMode, setMode),
        VYR_ACCESSOR(DisplacementMapFilter, color, getColor, setColor),
        VYR_ACCESSOR(DisplacementMapFilter, alpha, getAlpha, setAlpha),

        native<&ShaderFilterObject::getShader>(methods::zephyl_filters_ShaderFilter_shader_get),
        native<&ShaderFilterObject::setShader>(methods::zephyl_filters_ShaderFilter_shader_set),
        native<&ShaderFilterObject::getExtendBy>(methods::zephyl_filters_ShaderFilter__extendBy_get),
        native<&ShaderFilterObject::setExtendBy>(methods::zephyl_filters_ShaderFilter__extendBy_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_filters_BitmapFilter>>(methods::BitmapFilter_as_init),
        compiled<&emptyClassInit>(methods::zephyl_filters_BitmapFilter_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_filters_BitmapFilter_iinit),
        compiled<&bitmapFilterClone>(methods::zephyl_filters_BitmapFilter_clone),

        VYR_CLASS_SCRIPT(DropShadowFilter, dropShadowInstanceInit, kDropShadowParameters),
        VYR_CLASS_SCRIPT(GlowFilter, glowInstanceInit, kGlowParameters),
        VYR_CLASS_SCRIPT(BevelFilter, bevelInstanceInit, kBevelParameters),
        VYR_CLASS_SCRIPT(GradientGlowFilter, gradientInstanceInit, kGradientParameters),
        VYR_CLASS_SCRIPT(GradientBevelFilter, gradientInstanceInit, kGradientParameters),
        VYR_CLASS_SCRIPT(BlurFilter, blurInstanceInit, kBlurParameters),
        VYR_CLASS_SCRIPT(ColorMatrixFilter, colorMatrixInstanceInit, kColorMatrixParameters),
        VYR_CLASS_SCRIPT(ConvolutionFilter, convolutionInstanceInit, kConvolutionParameters),
        VYR_CLASS_SCRIPT(DisplacementMapFilter, displacementInstanceInit, kDisplacementParameters),
        VYR_CLASS_SCRIPT(ShaderFilter, shaderInstanceInit, kShaderParameters),
        compiled<&extensionGetter<kLeft>>(methods::zephyl_filters_ShaderFilter_leftExtension_get),
        compiled<&extensionSetter<kLeft>>(methods::zephyl_filters_ShaderFilter_leftExtension_set),
        compiled<&extensionGetter<kTop>>(methods::zephyl_filters_ShaderFilter_topExtension_get),
        compiled<&extensionSetter<kTop>>(methods::zephyl_filters_ShaderFilter_topExtension_set),
        compiled<&extensionGetter<kRight>>(methods::zephyl_filters_ShaderFilter_rightExtension_get),
        compiled<&extensionSetter<kRight>>(methods::zephyl_filters_ShaderFilter_rightExtension_set),
        compiled<&extensionGetter<kBottom>>(methods::zephyl_filters_ShaderFilter_bottomExtension_get),
        compiled<&extensionSetter<kBottom>>(methods::zephyl_filters_ShaderFilter_bottomExtension_set),

        compiled<&classesScriptInit<classes::zephyl_filters_DisplacementMapFilterMode>>(
            methods::DisplacementMapFilterMode_as_init),
        compiled<&constantsClassInit<kDisplacementModes, std::size(kDisplacementModes)>>(
            methods::zephyl_filters_DisplacementMapFilterMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_filters_DisplacementMapFilterMode_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_BlendMode>>(methods::BlendMode_as_init),
        compiled<&constantsClassInit<kBlendModes, std::size(kBlendModes)>>(methods::zephyl_display_BlendMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_BlendMode_iinit),
    },
    {
        classBinding<&createClassWithInstances<&Filter::refuseInstance>, razuvez::ClassClosure, Filter>(
            classes::zephyl_filters_BitmapFilter),
        VYR_FILTER_CLASS(DropShadowFilter, kDropShadow),
        VYR_FILTER_CLASS(GlowFilter, kGlow),
        VYR_FILTER_CLASS(BevelFilter, kBevel),
        VYR_FILTER_CLASS(GradientGlowFilter, kGradientGlow),
        VYR_FILTER_CLASS(GradientBevelFilter, kGradientBevel),
        VYR_FILTER_CLASS(BlurFilter, kBlur),
        VYR_FILTER_CLASS(ColorMatrixFilter, kColorMatrix),
        VYR_FILTER_CLASS(ConvolutionFilter, kConvolution),
        VYR_FILTER_CLASS(DisplacementMapFilter, kDisplacementMap),
        classBinding<&createClassWithInstances<&ShaderFilterObject::createInstance>, razuvez::ClassClosure,
                     ShaderFilterObject>(classes::zephyl_filters_ShaderFilter),
    }};

#undef VYR_FILTER_CLASS
#undef VYR_CLASS_SCRIPT
#undef VYR_GRADIENT
#undef VYR_MOVE
#undef VYR_SHADOW_TAIL
#undef VYR_ACCESSOR

} // namespace

} // namespace coreplayer::api
