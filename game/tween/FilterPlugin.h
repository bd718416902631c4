#pragma once

// FilterPlugin: the base of the plug-ins that tween one bitmap filter in a
// display object's filter list.

#include "game/tween/PluginSupport.h"

namespace vyr::game::tween {

enum FilterSlot : uint32_t { kFilterTarget = kPluginSlotCount, kFilterType, kFilter, kFilterIndex, kFilterRemove };

// A concrete filter plug-in's class slots.
enum FilterPluginClassSlot : uint32_t { kFilterPluginApi, kPropNames };

class FilterPlugin {
public:
    // A concrete plug-in's construction: its key names its one overwritten
    // property.
    static void construct(razuvez::CompiledFrame& frame, razuvez::MethodEnv* env, razuvez::VmObject* self,
                          const char* propName);
    // A concrete plug-in's class set-up: its filter properties by name.
    static void initClass(razuvez::CompiledFrame& frame, razuvez::VmObject* classObject,
                          std::initializer_list<const char*> propNames);
    // Takes the target's filter of the class (or adds the default one) and
    // builds the records toward the value's properties.
    static void initFilter(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::Atom props,
                           razuvez::Atom defaultFilter, razuvez::Atom propNames);
    // A concrete plug-in's onInitTween: the target, its filter class, the
    // default filter made with the arguments, and the class's names.
    static void start(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::Atom target,
                      razuvez::Atom value, const char* filterClass, razuvez::Atom defaultFilter);
    static razuvez::Atom filterClass(razuvez::CompiledFrame& frame, const char* name);
    // The value's quality as an int, 2 when that is 0.
    static razuvez::Atom qualityOr2(razuvez::CompiledFrame& frame, razuvez::Atom value);
    static razuvez::Atom flag(razuvez::CompiledFrame& frame, razuvez::Atom value, const char* name);
};

} // namespace vyr::game::tween
