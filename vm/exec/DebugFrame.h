#pragma once

// The debugger's view of one call-stack frame: where it is, its receiver,
// arguments and locals. Only frames of methods that keep their values as
// atoms (interpreted frames) show values; others show their place only.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class CallStackEntry;
class ScopeObjectVisitor;
class DebugSourceFile;
class String;
class VmDebugger;

class DebugFrame {
public:
    DebugFrame() = default;
    DebugFrame(const VmDebugger* debugger, CallStackEntry* entry, int32_t number)
        : m_debugger(debugger), m_entry(entry), m_number(number)
    {
    }

    int32_t number() const { return m_number; }
    // False unless a file is known and the line is positive.
    bool sourceLocation(DebugSourceFile*& file, int32_t& line) const;
    String* methodName() const;
    bool hasValues() const;

    // Undefined when the frame shows no values.
    Atom thisValue() const;
    // The declared parameters, the receiver not counted.
    int32_t argumentCount() const;
    Atom argument(int32_t index) const;
    bool setArgument(int32_t index, Atom value);
    // The registers after the parameters; the first is the arguments or rest
    // array of a method that has one, which cannot be replaced.
    int32_t localCount() const;
    Atom local(int32_t index) const;
    bool setLocal(int32_t index, Atom value);
    // The name the method's debug information gives the register, or null.
    String* registerName(int32_t reg) const;
    // The frame's scope objects, its own innermost first, then those its
    // environment captured.
    void visitScopeObjects(ScopeObjectVisitor& visitor) const;

private:
    int32_t firstLocal() const;
    bool hasArrayLocal() const;

    const VmDebugger* m_debugger = nullptr;
    CallStackEntry* m_entry = nullptr;
    int32_t m_number = 0;
};

} // namespace razuvez
