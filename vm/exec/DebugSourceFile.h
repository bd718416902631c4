#pragma once

// A source file named by the debug data of a loaded block: the lines that
// have code, the breakpoints set on them, and the methods whose code lies in
// it. The innermost call-stack entry points at the file its code last named,
// so traces and samples can say where a frame was.

#include <cstdint>

#include "vm/gc/GC.h"
#include "vm/gc/GCList.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class MethodInfo;
class String;

class DebugSourceFile : public TVgc::GCTraceableObject {
public:
    static DebugSourceFile* create(TVgc::GC* gc, String* name);
    ~DebugSourceFile() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    String* name() const { return m_name; }
    int32_t methodCount() const { return int32_t(m_methods.length()); }
    MethodInfo* methodAt(int32_t index) const { return m_methods.get(uint32_t(index)); }

    // The method has code on the line; it joins the file's methods once.
    void addLine(MethodInfo* method, int32_t line);
    bool hasCode(int32_t line) const { return m_lines.test(line); }
    // Only a line with code takes a breakpoint.
    bool setBreakpoint(int32_t line);
    void clearBreakpoint(int32_t line) { m_breakpoints.clear(line); }
    bool hasBreakpoint(int32_t line) const { return m_breakpoints.test(line); }

private:
    // Bits by line number, in system memory that grows with the highest line.
    class LineBits {
    public:
        LineBits() = default;
        ~LineBits();
        LineBits(const LineBits&) = delete;
        LineBits& operator=(const LineBits&) = delete;

        void set(int32_t line);
        void clear(int32_t line);
        bool test(int32_t line) const;

    private:
        uint32_t* m_words = nullptr;
        uint32_t m_wordCount = 0;
    };

    DebugSourceFile(TVgc::GC* gc, String* name);

    String* m_name = nullptr;
    TVgc::GCList<MethodInfo> m_methods;
    LineBits m_lines;
    LineBits m_breakpoints;
};

} // namespace razuvez
