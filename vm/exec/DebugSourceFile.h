#pragma once

// A source file named by the debug data of a loaded block; the innermost
// call-stack entry points at the file its code last named, so traces and
// samples can say where a frame was.

#include "vm/gc/GC.h"
#include "vm/gc/GCObject.h"

namespace razuvez {

class String;

class DebugSourceFile : public TVgc::GCObject {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;

    static DebugSourceFile* create(TVgc::GC* gc, String* name);

    String* name() const { return m_name; }

private:
    explicit DebugSourceFile(String* name);

    String* m_name = nullptr;
};

} // namespace razuvez
