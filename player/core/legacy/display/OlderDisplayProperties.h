#pragma once

// What the older engine's button and movie clip natives read and write the
// same way on a display object: its tab index, filters, cache-as-bitmap
// and blend mode. Reads store into the call's result; writes need an
// argument and do nothing without one.

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class SObject;
struct NativeCallInfo;

class OlderDisplayProperties {
public:
    // Undefined while unset.
    static void readTabIndex(NativeCallInfo& call, const SObject& node);
    // Undefined and null unset it; anything else by its number, truncated.
    static void writeTabIndex(NativeCallInfo& call, SObject& node);
    // New filter objects of the node's list; an empty Array without a cache.
    static void readFilters(NativeCallInfo& call, SObject& node);
    // Copies of the filter objects of the array replace the node's list,
    // which placement no longer gives; from SWF 9 the timeline lets go of
    // the node.
    static void writeFilters(NativeCallInfo& call, SObject& node);
    static void readCacheAsBitmap(NativeCallInfo& call, const SObject& node);
    static void writeCacheAsBitmap(NativeCallInfo& call, SObject& node);
    // The mode's name; for the nameless code 15 the empty text from SWF 6
    // and undefined below; undefined for "opaque".
    static void readBlendMode(NativeCallInfo& call, const SObject& node);
    static void writeBlendMode(NativeCallInfo& call, SObject& node);
};

} // namespace coreplayer
