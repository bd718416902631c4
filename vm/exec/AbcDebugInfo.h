#pragma once

// The debug information of one loaded block, gathered by the debugger from
// the block's debug opcodes: its source files by name, and which file each
// method's code lies in. The debugger keeps it, and it keeps the block's
// pool, so that a pool's record is never mistaken for another's.

#include <cstdint>

#include "vm/gc/DataList.h"
#include "vm/gc/GCList.h"
#include "vm/gc/RCList.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class DebugSourceFile;
class MethodInfo;
class PoolObject;
class String;

class AbcDebugInfo : public TVgc::GCTraceableObject {
public:
    static AbcDebugInfo* create(TVgc::GC* gc, PoolObject* pool, uint32_t byteSize);
    ~AbcDebugInfo() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    uint32_t byteSize() const { return m_byteSize; }
    int32_t sourceCount() const { return int32_t(m_files.length()); }
    DebugSourceFile* sourceAt(int32_t index) const { return m_files.get(uint32_t(index)); }
    // Names compare as interned strings.
    DebugSourceFile* findSource(String* name) const;
    DebugSourceFile* findOrAddSource(String* name);
    // The file a method's code lies in, or null.
    DebugSourceFile* sourceOf(const MethodInfo* method) const;
    void setSourceOf(const MethodInfo* method, DebugSourceFile* file);
    // The lines a method's debug data names: its first and last (0 when it
    // names none) and the lowest block offset of an instruction carrying a
    // line. A stored 0 counts as unset.
    int32_t firstLine(const MethodInfo* method) const { return entryOf(m_firstLines, method); }
    int32_t lastLine(const MethodInfo* method) const { return entryOf(m_lastLines, method); }
    int32_t lowestLineOffset(const MethodInfo* method) const { return entryOf(m_lowestOffsets, method); }
    void updateLineRange(const MethodInfo* method, int32_t line, int32_t offset);
    // The name the code gives a method's register, or null.
    String* registerName(const MethodInfo* method, int32_t reg) const;
    void setRegisterName(const MethodInfo* method, int32_t reg, String* name);

private:
    AbcDebugInfo(TVgc::GC* gc, PoolObject* pool, uint32_t byteSize);

    PoolObject* m_pool;
    uint32_t m_byteSize;
    TVgc::GCList<DebugSourceFile> m_files;
    // By method id.
    TVgc::GCList<DebugSourceFile> m_methodFiles;
    // Entry i names register m_registerNumbers[i] of method m_registerMethods[i].
    TVgc::RCList<String> m_registerNames;
    TVgc::DataList<int32_t> m_registerMethods;
    TVgc::DataList<int32_t> m_registerNumbers;
    // By method id.
    TVgc::DataList<int32_t> m_firstLines;
    TVgc::DataList<int32_t> m_lastLines;
    TVgc::DataList<int32_t> m_lowestOffsets;
    int32_t findRegister(const MethodInfo* method, int32_t reg) const;
    static int32_t entryOf(const TVgc::DataList<int32_t>& list, const MethodInfo* method);
};

} // namespace razuvez
