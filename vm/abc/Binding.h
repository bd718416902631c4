#pragma once

// A binding is the word that a traits' name table stores for a member: the
// kind in the low three bits, the slot index or dispatch id above them. An
// accessor pair uses two dispatch ids, the getter's and the next one.

#include <cstdint>

namespace razuvez {

using Binding = uintptr_t;

enum class BindingKind : uint8_t {
    None = 0,
    Method = 1,
    VarSlot = 2,
    ConstSlot = 3,
    // Never made by the bindings; kept so that every three-bit value has a name.
    Inert = 4,
    Getter = 5,
    Setter = 6,
    GetSet = 7,
};

inline constexpr Binding kBindingNone = 0;
// What a namespace-set lookup answers when two different bindings match.
inline constexpr Binding kBindingAmbiguous = ~Binding(0);

constexpr BindingKind bindingKind(Binding b) { return BindingKind(b & 7); }
constexpr uint32_t bindingIndex(Binding b) { return uint32_t(b >> 3); }
constexpr Binding makeBinding(BindingKind kind, uint32_t index) { return (Binding(index) << 3) | Binding(kind); }

constexpr bool isMethodBinding(Binding b) { return bindingKind(b) == BindingKind::Method; }
constexpr bool isSlotBinding(Binding b)
{
    return bindingKind(b) == BindingKind::VarSlot || bindingKind(b) == BindingKind::ConstSlot;
}
constexpr bool isAccessorBinding(Binding b) { return bindingKind(b) >= BindingKind::Getter; }
constexpr bool hasGetter(Binding b) { return (b & 5) == 5; }
constexpr bool hasSetter(Binding b) { return (b & 6) == 6; }

// Slot index of a slot binding; dispatch id of a method, or of the getter of
// an accessor (the setter's id is one more).
constexpr uint32_t slotIndexOf(Binding b) { return bindingIndex(b); }
constexpr uint32_t methodIdOf(Binding b) { return bindingIndex(b); }
constexpr uint32_t getterIdOf(Binding b) { return bindingIndex(b); }
constexpr uint32_t setterIdOf(Binding b) { return bindingIndex(b) + 1; }

} // namespace razuvez
