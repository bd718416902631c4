#pragma once

// How the builtin classes tie their C++ halves to the builtin block. Each
// class family's source registers, from a module initialiser (a static
// `BuiltinBindings` object), its native method handlers, the compiled code of
// its script methods and the class bindings of its classes:
//
//     static const builtin::BuiltinBindings kMathBindings{
//         {builtin::native<&MathClass::abs>(builtin::methods::Math_static_abs)},
//         {builtin::compiled<&mathClassInit>(builtin::methods::Math_cinit)},
//         {builtin::classBinding<&MathClass::createClass, MathClass>(builtin::classes::Math,
//                                                                   builtin::kClassFlagA)}};
//
// Everything is in place before the first core exists; the builtin load
// (loadBuiltinAbc) then hands the collected tables to its loader. The library
// is linked whole-archive so that no registering object file is dropped.
// Registering one method or class index twice, or a compiled method beyond
// the block, stops the process at start-up: the tables and the block disagree.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "vm/abc/NativeClassBinding.h"
#include "vm/abc/NativeMethodBinding.h"
#include "vm/exec/TypedNativeThunk.h"

namespace razuvez::builtin {

// The compiled code of one method of the block.
struct CompiledMethodEntry {
    int32_t methodIndex;
    const void* code;
};

// A native handler: (receiver, declared parameters..., MethodEnv*), its
// parameters and result in their machine representation.
template <auto Handler>
NativeMethodBinding native(int32_t methodIndex)
{
    return NativeMethodBinding{reinterpret_cast<NativeHandlerFunction>(Handler), 0,
                               TypedNativeThunk<Handler>::entry(), methodIndex, 0};
}

// A compiled method follows the compiled-code convention: (receiver,
// declared parameters..., [values, count,] MethodEnv*).
template <auto Code>
CompiledMethodEntry compiled(int32_t methodIndex)
{
    static_assert(std::is_pointer_v<decltype(Code)> && std::is_function_v<std::remove_pointer_t<decltype(Code)>>,
                  "compiled code is a function");
    return CompiledMethodEntry{methodIndex, reinterpret_cast<const void*>(Code)};
}

// Flags of a class binding: A goes to the class traits, B (subclasses of
// other blocks cannot be instantiated) and C to the instance traits.
constexpr uint8_t kClassFlagA = 1;
constexpr uint8_t kClassFlagB = 2;
constexpr uint8_t kClassFlagC = 4;

namespace detail {

template <typename T>
constexpr uint16_t nativeSize()
{
    if constexpr (std::is_void_v<T>)
        return 0;
    else
        return uint16_t(sizeof(T));
}

// The declared slots follow an object's native part; the unboxed value of a
// primitive class leaves their place to the reader.
template <typename T>
constexpr uint16_t slotsOffset()
{
    if constexpr (std::is_class_v<T>)
        return uint16_t(sizeof(T));
    else
        return 0;
}

} // namespace detail

// ClassObject and Instance are the C++ types of the class object and of its
// instances (void: the reader's default layout; an arithmetic type: the
// unboxed value of a primitive class).
template <ClassFactory Factory, typename ClassObject = void, typename Instance = void>
NativeClassBinding classBinding(int32_t classIndex, uint8_t flags = 0)
{
    static_assert(detail::nativeSize<ClassObject>() == 0 || sizeof(ClassObject) < 0x10000, "class object too large");
    return NativeClassBinding{Factory,
                              classIndex,
                              detail::nativeSize<ClassObject>(),
                              detail::slotsOffset<ClassObject>(),
                              detail::nativeSize<Instance>(),
                              detail::slotsOffset<Instance>(),
                              uint8_t((flags & kClassFlagA) ? 1 : 0),
                              uint8_t((flags & kClassFlagB) ? 1 : 0),
                              uint8_t((flags & kClassFlagC) ? 1 : 0),
                              0};
}

// A module initialiser's registration; the object itself holds nothing.
class BuiltinBindings {
public:
    BuiltinBindings(std::initializer_list<NativeMethodBinding> natives,
                    std::initializer_list<CompiledMethodEntry> compiledMethods = {},
                    std::initializer_list<NativeClassBinding> classes = {});
    BuiltinBindings(const BuiltinBindings&) = delete;
    BuiltinBindings& operator=(const BuiltinBindings&) = delete;
};

// The registered tables, each ended by an entry of index -1.
const NativeMethodBinding* nativeMethodBindings();
const NativeClassBinding* nativeClassBindings();
uint32_t nativeMethodBindingCount();
uint32_t nativeClassBindingCount();

} // namespace razuvez::builtin
