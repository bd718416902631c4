#pragma once

// How the engine calls the operations that subclasses override: through the
// receiver's dispatch table at the ids its classes' traits give them, with
// machine values (no boxing), so FullTween's and BasicTimeline's overrides
// are reached as script would reach them.

#include <bit>
#include <cstdint>

#include "vm/abc/NativeMethodBinding.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/NativeCallThunks.h"
#include "vm/core/VmObject.h"

namespace vyr::game::tween {

// Dispatch ids of the overridable operations, read once from the traits of
// the class that declares them.
struct VirtualIds {
    uint32_t renderTime = 0;
    uint32_t complete = 0;
    uint32_t invalidate = 0;
    uint32_t setEnabled = 0;
    uint32_t totalDurationGet = 0;
    uint32_t insert = 0;
    uint32_t remove = 0;
    uint32_t rawTimeGet = 0;
    uint32_t init = 0;
    uint32_t killVars = 0;
};

VirtualIds& virtualIds();

namespace detail {

inline uint64_t machineSlot(double value) { return std::bit_cast<uint64_t>(value); }
inline uint64_t machineSlot(bool value) { return value ? 1 : 0; }
inline uint64_t machineSlot(razuvez::VmObject* value) { return uint64_t(reinterpret_cast<uintptr_t>(value)); }
inline uint64_t machineSlot(razuvez::Atom value) { return uint64_t(value); }

} // namespace detail

template <typename... Args>
uint64_t callVirtual(razuvez::VmObject* receiver, uint32_t id, Args... args)
{
    razuvez::MethodEnv* env = receiver->dispatchTable()->methodEnv(id);
    uint64_t slots[] = {detail::machineSlot(receiver), detail::machineSlot(args)...};
    return reinterpret_cast<razuvez::NativeThunk>(const_cast<void*>(env->implEntry()))(env, int32_t(sizeof...(Args)),
                                                                                       slots);
}

template <typename... Args>
double callVirtualNumber(razuvez::VmObject* receiver, uint32_t id, Args... args)
{
    razuvez::MethodEnv* env = receiver->dispatchTable()->methodEnv(id);
    uint64_t slots[] = {detail::machineSlot(receiver), detail::machineSlot(args)...};
    return reinterpret_cast<razuvez::NativeFprThunk>(const_cast<void*>(env->implEntry()))(
        env, int32_t(sizeof...(Args)), slots);
}

} // namespace vyr::game::tween
