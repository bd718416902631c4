#pragma once

// The debug information of one loaded block, gathered by the debugger from
// the block's debug opcodes: its source files by name, and which file each
// method's code lies in. Kept with the block's pool.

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
    int32_t findRegister(const MethodInfo* method, int32_t reg) const;
};

} // namespace razuvez
