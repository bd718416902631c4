/*
 * Starts an entry with its four value slots undefined and clears them when the entry is destroyed.
 */
#include "player/core/legacy/PropertyEntry.h"

namespace coreplayer {

PropertyEntry::PropertyEntry()
{
    // Written as raw bits because a new slot has no earlier reference to release.
    watchCallback.bits = watchData.bits = getter.bits = setter.bits = ScriptAtom::kUndefined;
}

PropertyEntry* PropertyEntry::create(TVgc::GC* gc)
{
    return new (gc) PropertyEntry();
}

PropertyEntry::~PropertyEntry()
{
    watchCallback.clear();
    watchData.clear();
    getter.clear();
    setter.clear();
}

} // namespace coreplayer
