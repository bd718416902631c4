/*
 * Keeps, for one source file, a list of methods without duplicates and two bit sets indexed by
 * line, one for code and one for breakpoints. addLine must mark a line before setBreakpoint will
 * accept it. The name and the methods are traced by the collector, while the bit words are system
 * memory that each LineBits frees itself.
 */
#include "vm/exec/DebugSourceFile.h"

#include <cstring>

#include "vm/core/MethodInfo.h"
#include "vm/core/String.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

DebugSourceFile* DebugSourceFile::create(TVgc::GC* gc, String* name)
{
    return new (gc, TVgc::GC::Zero | TVgc::GC::Finalize) DebugSourceFile(gc, name);
}

// The name is a counted string: the file counts its reference.
DebugSourceFile::DebugSourceFile(TVgc::GC* gc, String* name) : m_methods(gc, 0)
{
    TVgc::GC::writeBarrierRC(collector(), this, &m_name, name);
}

DebugSourceFile::~DebugSourceFile()
{
    TVgc::GC::clearRCSlot(&m_name);
    m_methods.destroy();
}

bool DebugSourceFile::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_name);
    m_methods.gcTrace(gc);
    // Name and methods are marked in a single call, so no further cursor is asked for.
    return false;
}

void DebugSourceFile::addLine(MethodInfo* method, int32_t line)
{
    if (m_methods.indexOf(method) < 0)
        m_methods.add(method);
    m_lines.set(line);
}

bool DebugSourceFile::setBreakpoint(int32_t line)
{
    if (!m_lines.test(line))
        return false;
    m_breakpoints.set(line);
    return true;
}

DebugSourceFile::LineBits::~LineBits() { TVgc::systemFreeNonNull(m_words); }

void DebugSourceFile::LineBits::set(int32_t line)
{
    if (line < 0)
        return;
    const uint32_t word = uint32_t(line) / 32;
    if (word >= m_wordCount) {
        const uint32_t count = word + 1 > 2 * m_wordCount ? word + 1 : 2 * m_wordCount;
        auto* grown = static_cast<uint32_t*>(TVgc::systemAlloc(count * sizeof(uint32_t), 1));
        if (m_words)
            std::memcpy(grown, m_words, m_wordCount * sizeof(uint32_t));
        TVgc::systemFreeNonNull(m_words);
        m_words = grown;
        m_wordCount = count;
    }
    m_words[word] |= 1u << (uint32_t(line) % 32);
}

void DebugSourceFile::LineBits::clear(int32_t line)
{
    // A line beyond the words was never set, so clearing it needs no growth.
    if (line >= 0 && uint32_t(line) / 32 < m_wordCount)
        m_words[uint32_t(line) / 32] &= ~(1u << (uint32_t(line) % 32));
}

bool DebugSourceFile::LineBits::test(int32_t line) const
{
    return line >= 0 && uint32_t(line) / 32 < m_wordCount &&
           (m_words[uint32_t(line) / 32] & (1u << (uint32_t(line) % 32))) != 0;
}

} // namespace razuvez
