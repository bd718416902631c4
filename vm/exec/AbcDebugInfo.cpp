/*
 * Records source files, line ranges and register names for a block's methods and answers lookups
 * on them. File and line data sit in lists indexed by method id, read with bounds checks, so an id
 * past the end gives null or 0. Register names use three parallel lists, searched in order.
 */
#include "vm/exec/AbcDebugInfo.h"

#include "vm/abc/PoolObject.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/String.h"
#include "vm/exec/DebugSourceFile.h"
#include "vm/gc/GC.h"

namespace razuvez {

AbcDebugInfo* AbcDebugInfo::create(TVgc::GC* gc, PoolObject* pool, uint32_t byteSize)
{
    return new (gc, TVgc::GC::Zero | TVgc::GC::Finalize) AbcDebugInfo(gc, pool, byteSize);
}

AbcDebugInfo::AbcDebugInfo(TVgc::GC* gc, PoolObject* pool, uint32_t byteSize)
    : m_pool(pool),
      m_byteSize(byteSize),
      m_files(gc, 0),
      m_methodFiles(gc, 0),
      m_registerNames(gc, 0),
      m_registerMethods(gc, 0),
      m_registerNumbers(gc, 0),
      m_firstLines(gc, 0),
      m_lastLines(gc, 0),
      m_lowestOffsets(gc, 0)
{
}

AbcDebugInfo::~AbcDebugInfo()
{
    m_files.destroy();
    m_methodFiles.destroy();
    m_registerNames.destroy();
    m_registerMethods.destroy();
    m_registerNumbers.destroy();
    m_firstLines.destroy();
    m_lastLines.destroy();
    m_lowestOffsets.destroy();
}

// The integer lists hold nothing for the collector to follow, so only the pool and the three lists
// of object pointers are marked.
bool AbcDebugInfo::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_pool);
    m_files.gcTrace(gc);
    m_methodFiles.gcTrace(gc);
    m_registerNames.gcTrace(gc);
    return false;
}

DebugSourceFile* AbcDebugInfo::findSource(String* name) const
{
    for (uint32_t i = 0; i < m_files.length(); ++i) {
        DebugSourceFile* file = m_files.get(i);
        if (file->name() == name)
            return file;
    }
    return nullptr;
}

DebugSourceFile* AbcDebugInfo::findOrAddSource(String* name)
{
    if (DebugSourceFile* file = findSource(name))
        return file;
    // Reached only when the search failed, which keeps one record for each interned name.
    DebugSourceFile* file = DebugSourceFile::create(collector(), name);
    m_files.add(file);
    return file;
}

DebugSourceFile* AbcDebugInfo::sourceOf(const MethodInfo* method) const
{
    const int32_t id = method->methodId();
    return id >= 0 && uint32_t(id) < m_methodFiles.length() ? m_methodFiles.get(uint32_t(id)) : nullptr;
}

void AbcDebugInfo::setSourceOf(const MethodInfo* method, DebugSourceFile* file)
{
    // A negative id has no place in the list: the file is dropped, and sourceOf gives null for
    // such a method.
    if (method->methodId() >= 0)
        m_methodFiles.set(uint32_t(method->methodId()), file);
}

int32_t AbcDebugInfo::entryOf(const TVgc::DataList<int32_t>& list, const MethodInfo* method)
{
    const int32_t id = method->methodId();
    return id >= 0 && uint32_t(id) < list.length() ? list.get(uint32_t(id)) : 0;
}

void AbcDebugInfo::updateLineRange(const MethodInfo* method, int32_t line, int32_t offset)
{
    const int32_t id = method->methodId();
    if (id < 0)
        return;
    const int32_t first = firstLine(method);
    // Without the test for 0 an unset first line would stay unset, since no positive line is below
    // it.
    if (first == 0 || line < first)
        m_firstLines.set(uint32_t(id), line);
    if (line > lastLine(method))
        m_lastLines.set(uint32_t(id), line);
    const int32_t lowest = lowestLineOffset(method);
    if (lowest == 0 || offset < lowest)
        m_lowestOffsets.set(uint32_t(id), offset);
}

// Few registers carry names, and only a debugger asks: a linear search.
int32_t AbcDebugInfo::findRegister(const MethodInfo* method, int32_t reg) const
{
    for (uint32_t i = 0; i < m_registerNames.length(); ++i) {
        if (m_registerMethods.get(i) == method->methodId() && m_registerNumbers.get(i) == reg)
            return int32_t(i);
    }
    return -1;
}

String* AbcDebugInfo::registerName(const MethodInfo* method, int32_t reg) const
{
    const int32_t index = findRegister(method, reg);
    return index >= 0 ? m_registerNames.get(uint32_t(index)) : nullptr;
}

void AbcDebugInfo::setRegisterName(const MethodInfo* method, int32_t reg, String* name)
{
    const int32_t index = findRegister(method, reg);
    // Renaming works in place, because findRegister stops at its first match and would not see a
    // later entry.
    if (index >= 0) {
        m_registerNames.set(uint32_t(index), name);
        return;
    }
    // The three lists must grow together: one index stands for the name, its method and its
    // register.
    m_registerNames.add(name);
    m_registerMethods.add(method->methodId());
    m_registerNumbers.add(reg);
}

} // namespace razuvez
