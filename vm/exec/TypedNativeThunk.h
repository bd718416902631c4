#pragma once

// The thunk of a native binding whose handler's C++ type is known where the
// table is written: it unpacks the slots by the handler's parameter types at
// compile time, with no run-time call interface. A call the handler's list
// does not fit exactly (omitted optional parameters, extra values, a method
// that takes its extra values) goes to the general thunk, which supplies
// defaults and raises the count errors.
//
// Handler: (receiver, declared parameters..., MethodEnv*).

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "vm/abc/NativeMethodBinding.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/NativeCallThunks.h"

namespace razuvez {

template <auto Handler, typename = decltype(Handler)>
struct TypedNativeThunk;

template <auto Handler, typename R, typename... P>
struct TypedNativeThunk<Handler, R (*)(P...)> {
    static constexpr int32_t kDeclaredCount = int32_t(sizeof...(P)) - 2;
    static_assert(kDeclaredCount >= 0, "a handler takes the receiver first and the environment last");

    // The entry of the binding table.
    static NativeThunk entry()
    {
        if constexpr (std::is_same_v<R, double>)
            return reinterpret_cast<NativeThunk>(reinterpret_cast<void (*)()>(&callFpr));
        else
            return &callGpr;
    }

private:
    static bool fits(MethodEnv* env, int32_t argc)
    {
        constexpr uint32_t kTakesValues = MethodInfo::kNeedArguments | MethodInfo::kNeedRest;
        return argc == kDeclaredCount && !(env->method()->flags() & kTakesValues) &&
               !(env->method()->flags2() & MethodInfo::kTakesArgumentValues);
    }

    template <typename T>
    static T fromSlot(uint64_t slot)
    {
        if constexpr (std::is_same_v<T, bool>)
            return slot != 0;
        else if constexpr (std::is_same_v<T, double>) {
            double value;
            std::memcpy(&value, &slot, sizeof value);
            return value;
        } else if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<T>(uintptr_t(slot));
        else
            return T(slot);
    }

    template <size_t... I>
    static R callHandler(MethodEnv* env, uint64_t* args, std::index_sequence<I...>)
    {
        using Params = std::tuple<P...>;
        return Handler(fromSlot<std::tuple_element_t<I, Params>>(args[I])..., env);
    }

    static R callDeclared(MethodEnv* env, uint64_t* args)
    {
        return callHandler(env, args, std::make_index_sequence<sizeof...(P) - 1>());
    }

    static uintptr_t callGpr(MethodEnv* env, int32_t argc, uint64_t* args)
    {
        if (!fits(env, argc))
            return aotInvokeGpr(env, argc, args);
        if constexpr (std::is_void_v<R>) {
            callDeclared(env, args);
            return undefinedAtom;
        } else if constexpr (std::is_same_v<R, bool>)
            return callDeclared(env, args) ? 1 : 0;
        else if constexpr (std::is_pointer_v<R>)
            return reinterpret_cast<uintptr_t>(callDeclared(env, args));
        else if constexpr (std::is_signed_v<R> && sizeof(R) == 4)
            return uint32_t(callDeclared(env, args));
        else
            return uintptr_t(callDeclared(env, args));
    }

    static double callFpr(MethodEnv* env, int32_t argc, uint64_t* args)
    {
        if (!fits(env, argc))
            return aotInvokeFpr(env, argc, args);
        return callDeclared(env, args);
    }
};

} // namespace razuvez
