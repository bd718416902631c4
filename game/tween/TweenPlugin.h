#pragma once

// TweenPlugin: the base of the plug-ins. Its operations that the plug-ins
// build on, callable from their compiled code without a dispatch.

#include "game/tween/TweenSlots.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::game::tween {

// TweenPlugin's instance slots; a plug-in's own follow them.
enum PluginSlot : uint32_t {
    kPropName,
    kOverwriteProps,
    kRound,
    kPriority,
    kActiveDisable,
    kOnInitAllProps,
    kOnComplete,
    kOnEnable,
    kOnDisable,
    kTweens,
    kChangeFactor,
    kPluginSlotCount,
};

class TweenPlugin {
public:
    // The plug-in's key and the target properties it controls.
    static void name(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const char* propName,
                     std::initializer_list<const char*> overwriteProps);
    static void addTween(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::Atom object,
                         razuvez::String* propName, double start, razuvez::Atom end, razuvez::String* overwriteProp);
    static void updateTweens(razuvez::CompiledFrame& frame, razuvez::VmObject* self, double changeFactor);
    static void killProps(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::Atom lookup);
    // Halves away from zero, through the 32-bit integer conversion.
    static double rounded(double value) { return double(int32_t(value > 0 ? value + 0.5 : value - 0.5)); }
};

} // namespace vyr::game::tween
