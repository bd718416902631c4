#include "vm/exec/DebugSourceFile.h"

#include "vm/gc/WriteBarrier.h"

namespace razuvez {

DebugSourceFile* DebugSourceFile::create(TVgc::GC* gc, String* name)
{
    return new (gc, kAllocFlags) DebugSourceFile(name);
}

DebugSourceFile::DebugSourceFile(String* name) { TVgc::GC::writeBarrier(collector(), this, &m_name, name); }

} // namespace razuvez
