#pragma once

// The older engine's filter objects: a script object of the filter's kind
// (28 to 36) holding a filter of its own as native data. A clip's list read
// by script comes back as new objects, each holding a copy, so that what
// script then changes leaves the clip alone; a list written by script takes
// a copy of each filter object's filter. The classes are the ones the
// movie's script defines under the global "zephyl"."filters": without one
// the object read back is a plain empty Object.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class BitmapFilter;
class CorePlayer;
class NodeList;
class ScriptObject;

class OlderFilterObjects {
public:
    static constexpr uint8_t kFirstFilterKind = 28;
    static constexpr uint8_t kLastFilterKind = 36;
    static constexpr const char* kClassPrefix = "zephyl.filters.";

    static bool isFilterKind(int32_t kind) { return kind >= kFirstFilterKind && kind <= kLastFilterKind; }
    // A new object for a copy of the filter into out.
    static void makeFilterObject(const BitmapFilter& filter, CorePlayer& player, ScriptAtom& out);
    // A new Array of a new object for each filter, in list order.
    static ScriptAtom makeFilterArray(const NodeList& filters, CorePlayer& player);
    // The filter a filter object holds; null for any other value.
    static BitmapFilter* filterOf(ScriptAtom value);
    // The list emptied, then a copy of the filter of each element of the
    // array that is a filter object appended in order; other elements are
    // skipped, and a value that is no object leaves the list empty.
    static void fillFromScriptArray(ScriptAtom array, NodeList& filters);
    // The object takes the filter (owned from now on) under its kind.
    static void attach(ScriptObject& object, BitmapFilter* filter, uint8_t kind);
    // The native-data destructor of filter objects.
    static void destroyNativeFilter(ScriptObject* object, void* nativeData);
};

} // namespace coreplayer
