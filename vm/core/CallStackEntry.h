#pragma once

// One frame of the core's call stack, living in the frame of the code that
// pushed it: a script method's frame, or a pseudo frame that attributes VM
// work ("[newclass]", "Array", the player's event frames) in samples and
// traces. Only a debugger or a sampler needs the chain, so the code pushes
// entries only while one is attached. A long jump past an entry skips its
// destructor; the catching try frame cuts the chain back instead.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class DebugSourceFile;
class MethodEnv;
class MethodInfo;
class String;
class VmCore;

class ExceptionRecord;

// What a compiled frame inside a protected region leaves in its entry's
// extra word: whether one of the region's handlers takes a raised record at
// the frame's current position. (An interpreted frame leaves its position.)
class CompiledHandlerRegion {
public:
    virtual bool catches(const ExceptionRecord* record) const = 0;

protected:
    ~CompiledHandlerRegion() = default;
};

// Told of each scope object of a frame.
class ScopeObjectVisitor {
public:
    virtual ~ScopeObjectVisitor() = default;
    virtual void visit(Atom scope) = 0;
};

class CallStackEntry {
public:
    // An inactive entry until enterMethodFrame; with a name, a pseudo frame
    // linked at once.
    explicit CallStackEntry(VmCore* core = nullptr, String* pseudoName = nullptr);
    ~CallStackEntry();
    CallStackEntry(const CallStackEntry&) = delete;
    CallStackEntry& operator=(const CallStackEntry&) = delete;

    void enterMethodFrame(MethodEnv* env, Atom* frameValues, void* extra, const uint8_t* frameKinds);
    // Makes the caller innermost again; the destructor then has nothing to do.
    void leave();

    bool isActive() const { return m_core != nullptr; }
    String* explicitName() const { return m_explicitName; }
    MethodEnv* env() const { return m_env; }
    MethodInfo* method() const { return m_method; }
    CallStackEntry* caller() const { return m_caller; }
    String* pseudoName() const { return m_pseudoName; }
    // The interpreted frame's code position, or a compiled frame's open
    // CompiledHandlerRegion; null when the frame names neither.
    void* extra() const { return m_extra; }
    void setExtra(void* extra) { m_extra = extra; }
    Atom* frameValues() const { return m_frameValues; }
    const uint8_t* frameKinds() const { return m_frameKinds; }
    DebugSourceFile* sourceFile() const { return m_sourceFile; }
    void setSourceFile(DebugSourceFile* file) { m_sourceFile = file; }
    // -1 once the line was reported as the frame was returned to.
    int32_t line() const { return m_line; }
    void setLine(int32_t line) { m_line = line; }
    // 1 for the outermost entry.
    int32_t depth() const { return m_depth; }
    // The scopes the frame pushed (when it keeps its values as atoms), then
    // those its environment captured, innermost first; empty slots are
    // skipped.
    void visitScopeObjects(ScopeObjectVisitor& visitor) const;

private:
    // Samples fall due between checks; each push and pop is one.
    static void takeDueSamples(VmCore* core);
    void link(VmCore* core);

    String* m_explicitName = nullptr;
    VmCore* m_core = nullptr;
    MethodEnv* m_env = nullptr;
    MethodInfo* m_method = nullptr;
    CallStackEntry* m_caller = nullptr;
    String* m_pseudoName = nullptr;
    void* m_extra = nullptr;
    DebugSourceFile* m_sourceFile = nullptr;
    Atom* m_frameValues = nullptr;
    const uint8_t* m_frameKinds = nullptr;
    int32_t m_line = 0;
    int32_t m_depth = 0;
};

} // namespace razuvez
