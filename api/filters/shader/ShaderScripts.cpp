// The script halves of Shader, ShaderData, ShaderInput, ShaderParameter,
// ShaderPrecision, ShaderParameterType and ShaderJob: the class
// definitions, the compiled constructors and byteCode setter, the constant
// classes, and the bindings of their natives.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/filters/shader/ShaderDataObject.h"
#include "api/filters/shader/ShaderInputObject.h"
#include "api/filters/shader/ShaderJobObject.h"
#include "api/filters/shader/ShaderObject.h"
#include "api/filters/shader/ShaderParameterObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// The superclass is constructed first, then the code is assigned by the public name byteCode, as
// script would do it, which leads to setByteCode below. With null code the assignment is skipped
// and the shader keeps no data until script sets some.
Atom shaderInstanceInit(VmObject* self, razuvez::ByteArrayObject* code, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    if (code)
        frame.setProperty(frame.publicName("byteCode"), self->toAtom(), code->toAtom());
    return razuvez::undefinedAtom;
}

// Every assignment makes new data, even from the same bytes.
Atom setByteCode(VmObject* self, razuvez::ByteArrayObject* code, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The class is looked up through the toplevel of the running method, so the data belongs to
    // the same script environment as the shader.
    const Atom dataClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_display_ShaderData)->toAtom();
    // Null code does not clear the data here: it is passed on as a null object, and a ShaderData
    // is still made from it.
    const Atom codeValue = code ? code->toAtom() : razuvez::nullObjectAtom;
    // The new data is constructed before the property is written, so if the constructor throws,
    // the shader keeps its former data. The write goes through the data property, whose native
    // setter takes care of the write barrier.
    frame.setProperty(frame.publicName("data"), self->toAtom(), frame.construct(dataClass, codeValue));
    return razuvez::undefinedAtom;
}

// The class is final, so its own native is the one the method table holds.
Atom shaderDataInstanceInit(VmObject* self, razuvez::ByteArrayObject* code, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    // Called even for null code, unlike in the constructor of Shader, so what null means is
    // settled by the native alone.
    ShaderDataObject::setByteCode(static_cast<ShaderDataObject*>(self), code, env);
    return razuvez::undefinedAtom;
}

// Every argument is handed over through its public property, so the setters bound below do the
// storing and any checks they make also cover construction. The assignments run in the order
// shader, target, width, height; a setter that throws leaves the later ones undone.
Atom shaderJobInstanceInit(VmObject* self, ShaderObject* shader, Atom target, int32_t width, int32_t height,
                           razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // A null shader is not assigned, and the property stays as the new object has it.
    if (shader)
        frame.setProperty(frame.publicName("shader"), self->toAtom(), shader->toAtom());
    // The target is untyped, so it is tested by script truth: null and undefined are skipped,
    // while an object of whatever class is passed on to the setter.
    if (frame.toBoolean(target))
        frame.setProperty(frame.publicName("target"), self->toAtom(), target);
    // Width and height are assigned unconditionally, zero included, so the setters see them even
    // when the caller left them at their defaults.
    frame.setProperty(frame.publicName("width"), self->toAtom(), razuvez::intAtom(width));
    frame.setProperty(frame.publicName("height"), self->toAtom(), razuvez::intAtom(height));
    return razuvez::undefinedAtom;
}

// Pairs of constant name and value. The values have to stay equal to the two strings
// ShaderObject::setPrecisionHint accepts, or script using the constants would get ArgumentError
// 2004.
constexpr TypeConstant kPrecisions[] = {{"FULL", "full"}, {"FAST", "fast"}};
// One constant for each scalar, vector and square matrix type. The class initializer below takes
// the length from std::size, so a row can be added here without touching a count.
constexpr TypeConstant kParameterTypes[] = {
    {"FLOAT", "float"},         {"FLOAT2", "float2"},       {"FLOAT3", "float3"},       {"FLOAT4", "float4"},
    {"INT", "int"},             {"INT2", "int2"},           {"INT3", "int3"},           {"INT4", "int4"},
    {"BOOL", "bool"},           {"BOOL2", "bool2"},         {"BOOL3", "bool3"},         {"BOOL4", "bool4"},
    {"MATRIX2X2", "matrix2x2"}, {"MATRIX3X3", "matrix3x3"}, {"MATRIX4X4", "matrix4x4"}};

// Binds a class whose instances have a native part: the class object is made so that it creates
// instances with Instance::createInstance. Instance therefore needs a static createInstance, and
// must be the type that the natives bound for that class cast self to.
template <typename Instance>
razuvez::NativeClassBinding instances(uint32_t classId)
{
    return classBinding<&createClassWithInstances<&Instance::createInstance>, razuvez::ClassClosure, Instance>(classId);
}

// Three lists: natives called straight from script, compiled bodies that stand in for script
// methods, and classes with native instances. Each entry ties a method or class id to a C++
// function, so a function bound to the wrong id would be called with another method's arguments. A
// class has a script initializer, a class initializer and an instance initializer in the second
// list. ShaderPrecision and ShaderParameterType hold constants only, so they are absent from the
// third list and their class initializers fill in the tables above.
const ApiBindings kShaderBindings{
    {
        native<&ShaderObject::getData>(methods::zephyl_display_Shader_data_get),
        native<&ShaderObject::setData>(methods::zephyl_display_Shader_data_set),
        native<&ShaderObject::getPrecisionHint>(methods::zephyl_display_Shader_precisionHint_get),
        native<&ShaderObject::setPrecisionHint>(methods::zephyl_display_Shader_precisionHint_set),
        native<&ShaderDataObject::setByteCode>(methods::zephyl_display_ShaderData_private__setByteCode),
        native<&ShaderInputObject::getInput>(methods::zephyl_display_ShaderInput_input_get),
        native<&ShaderInputObject::setInput>(methods::zephyl_display_ShaderInput_input_set),
        native<&ShaderInputObject::getWidth>(methods::zephyl_display_ShaderInput_width_get),
        native<&ShaderInputObject::setWidth>(methods::zephyl_display_ShaderInput_width_set),
        native<&ShaderInputObject::getHeight>(methods::zephyl_display_ShaderInput_height_get),
        native<&ShaderInputObject::setHeight>(methods::zephyl_display_ShaderInput_height_set),
        native<&ShaderInputObject::getChannels>(methods::zephyl_display_ShaderInput_channels_get),
        native<&ShaderInputObject::getIndex>(methods::zephyl_display_ShaderInput_index_get),
        native<&ShaderParameterObject::getValue>(methods::zephyl_display_ShaderParameter_value_get),
        native<&ShaderParameterObject::setValue>(methods::zephyl_display_ShaderParameter_value_set),
        native<&ShaderParameterObject::getType>(methods::zephyl_display_ShaderParameter_type_get),
        native<&ShaderParameterObject::getIndex>(methods::zephyl_display_ShaderParameter_index_get),
        native<&ShaderJobObject::getShader>(methods::zephyl_display_ShaderJob_shader_get),
        native<&ShaderJobObject::setShader>(methods::zephyl_display_ShaderJob_shader_set),
        native<&ShaderJobObject::getTarget>(methods::zephyl_display_ShaderJob_target_get),
        native<&ShaderJobObject::setTarget>(methods::zephyl_display_ShaderJob_target_set),
        native<&ShaderJobObject::getWidth>(methods::zephyl_display_ShaderJob_width_get),
        native<&ShaderJobObject::setWidth>(methods::zephyl_display_ShaderJob_width_set),
        native<&ShaderJobObject::getHeight>(methods::zephyl_display_ShaderJob_height_get),
        native<&ShaderJobObject::setHeight>(methods::zephyl_display_ShaderJob_height_set),
        native<&ShaderJobObject::getProgress>(methods::zephyl_display_ShaderJob_progress_get),
        native<&ShaderJobObject::start>(methods::zephyl_display_ShaderJob_start),
        native<&ShaderJobObject::cancel>(methods::zephyl_display_ShaderJob_cancel),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_display_ShaderData>>(methods::ShaderData_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_ShaderData_cinit),
        compiled<&shaderDataInstanceInit>(methods::zephyl_display_ShaderData_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_Shader>>(methods::Shader_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_Shader_cinit),
        compiled<&shaderInstanceInit>(methods::zephyl_display_Shader_iinit),
        compiled<&setByteCode>(methods::zephyl_display_Shader_byteCode_set),
        compiled<&classesScriptInit<classes::zephyl_display_ShaderInput>>(methods::ShaderInput_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_ShaderInput_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_ShaderInput_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_ShaderParameter>>(methods::ShaderParameter_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_ShaderParameter_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_ShaderParameter_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_ShaderPrecision>>(methods::ShaderPrecision_as_init),
        compiled<&constantsClassInit<kPrecisions, std::size(kPrecisions)>>(methods::zephyl_display_ShaderPrecision_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_ShaderPrecision_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_ShaderParameterType>>(methods::ShaderParameterType_as_init),
        compiled<&constantsClassInit<kParameterTypes, std::size(kParameterTypes)>>(
            methods::zephyl_display_ShaderParameterType_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_ShaderParameterType_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_ShaderJob>>(methods::ShaderJob_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_ShaderJob_cinit),
        compiled<&shaderJobInstanceInit>(methods::zephyl_display_ShaderJob_iinit),
    },
    {
        instances<ShaderObject>(classes::zephyl_display_Shader),
        instances<ShaderDataObject>(classes::zephyl_display_ShaderData),
        instances<ShaderInputObject>(classes::zephyl_display_ShaderInput),
        instances<ShaderParameterObject>(classes::zephyl_display_ShaderParameter),
        instances<ShaderJobObject>(classes::zephyl_display_ShaderJob),
    }};

} // namespace

} // namespace coreplayer::api
