/*
 * Captures call stacks as arrays of frames and turns them into text. The frames lie directly
 * behind the trace object in one block, filled from the live call stack or from a list of methods.
 * format walks them once, writes one line per frame that has a method, and keeps the string for
 * later calls.
 */
#include "vm/core/StackTrace.h"

#include <cstring>
#include <new>

#include "vm/core/CallStackEntry.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"
#include "vm/abc/PoolObject.h"
#include "vm/exec/AbcDebugInfo.h"
#include "vm/exec/DebugSourceFile.h"
#include "vm/exec/VmDebugger.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

StackTrace* StackTrace::create(VmCore* core, int32_t depth)
{
    // The memory comes zeroed, so whatever the fill loops leave out, such as the source file of a
    // frame known by name, reads as null or 0.
    void* memory = core->gc()->allocate(sizeof(StackTrace) + sizeof(Frame) * size_t(depth), kAllocFlags);
    return new (memory) StackTrace(depth);
}

StackTrace* StackTrace::fromCallStack(VmCore* core, const CallStackEntry* innermost)
{
    StackTrace* trace = create(core, innermost->depth());
    Frame* frame = trace->frames();
    // Bounded by the depth as well as by the chain, so the loop cannot write past the block.
    // innermost must not be null, as its depth is read first.
    for (const CallStackEntry* entry = innermost; entry && frame < trace->frames() + trace->depth();
         entry = entry->caller(), ++frame) {
        frame->line = entry->line();
        if (entry->explicitName()) {
            frame->methodWord = Frame::kExplicitNameMarker;
            frame->name = entry->explicitName();
            continue;
        }
        frame->methodWord = reinterpret_cast<uintptr_t>(entry->method());
        frame->name = entry->pseudoName();
        frame->sourceFile = entry->sourceFile();
    }
    return trace;
}

StackTrace* StackTrace::fromMethods(VmCore* core, MethodInfo* const* methods, int32_t count)
{
    StackTrace* trace = create(core, count);
    for (int32_t i = 0; i < count; ++i)
        trace->frames()[i].methodWord = reinterpret_cast<uintptr_t>(methods[i]);
    return trace;
}

String* StackTrace::format(VmCore* core)
{
    if (m_text)
        return m_text;
    StringOutputBuffer buffer(core->gc());
    TextWriter writer(&buffer);
    // The limit counts frames looked at, not lines written: of 100 frames the first 64 are
    // visited, and those without a method add no line.
    const int32_t shown = m_depth < kMaxFormattedFrames ? m_depth : kMaxFormattedFrames;
    bool first = true;
    for (int32_t i = 0; i < shown; ++i) {
        if (!frames()[i].method())
            continue;
        if (!first)
            writer.writeChar('\n');
        first = false;
        writeFrame(writer, frames()[i]);
    }
    TVgc::GC::writeBarrier(collector(), this, &m_text, core->newStringFromUtf8(buffer.text(), buffer.length()));
    return m_text;
}

void StackTrace::writeFrame(TextWriter& writer, const Frame& frame) const
{
    writer.writeString("\tat ");
    frame.method()->print(writer);
    if (frame.sourceFile) {
        writer.writeChar('[');
        writeFileName(writer, StringUtf8View(frame.sourceFile->name()).c_str());
        writer.writeChar(':').writeInt(frame.line).writeChar(']');
    }
    PoolObject* pool = frame.method()->pool();
    const VmDebugger* debugger = pool->core()->debugger();
    const AbcDebugInfo* info = debugger ? debugger->debugInfoFor(pool) : nullptr;
    if (const DebugSourceFile* file = info ? info->sourceOf(frame.method()) : nullptr; file && file->name())
        writer.writeString(" <").writeStringOrNull(file->name()).writeChar('>');
}

void StackTrace::writeFileName(TextWriter& writer, const char* path)
{
    const char separator = std::strchr(path, '\\') ? '\\' : '/';
    char previous = 0;
    // A ";" right after a separator is dropped instead of doubling it: "/src/;pkg;A.as" becomes
    // "/src/pkg/A.as", and "C:\src;pkg;A.as" becomes "C:\src\pkg\A.as".
    for (const char* at = path; *at; ++at) {
        char c = *at;
        if (c == ';') {
            if (previous == separator)
                continue;
            c = separator;
        }
        writer.writeChar(c);
        previous = c;
    }
}

} // namespace razuvez
