#pragma once

#include <memory>
#include <new>

#include "vm/core/RegExpPattern.h"
#include "vm/gc/GC.h"

namespace razuvez {

// A RegExp's native part lives inside its object, which the collector marks.
// A test's pattern lives in collector memory scanned word by word, so that its
// counted source and compiled pattern stay reachable while the test holds that
// memory; letting go of the pointer runs the destructor.
struct RegExpPatternEnd {
    void operator()(RegExpPattern* pattern) const { pattern->~RegExpPattern(); }
};
using TestRegExpPattern = std::unique_ptr<RegExpPattern, RegExpPatternEnd>;

inline RegExpPattern* newRegExpPatternInCollector(TVgc::GC* gc, VmCore* core, Toplevel* toplevel, String* source,
                                                  String* flags)
{
    void* memory = gc->allocate(sizeof(RegExpPattern), TVgc::GC::ContainsPointers);
    return new (memory) RegExpPattern(core, toplevel, source, flags);
}

} // namespace razuvez
