#pragma once

// The static state of a method's frame at one point of its code, as the
// verifier proves it: for every register, scope-stack entry and operand-stack
// entry its type (null for any), whether it is known not to be null, and
// whether a scope entry is a `with` scope. One frame is current while a block
// is walked; every block start keeps the frame that the paths into it merge.

#include <cstdint>

namespace razuvez {

class MethodInfo;
class Traits;

struct FrameValue {
    Traits* traits;
    bool notNull;
    bool isWith;
};

class TypeFrame {
public:
    // values: frameSize entries, zero-filled by the caller (any, maybe null).
    TypeFrame(FrameValue* values, MethodInfo* method, int32_t frameSize, int32_t scopeBase, int32_t stackBase)
        : m_values(values), m_method(method), m_frameSize(frameSize), m_scopeBase(scopeBase), m_stackBase(stackBase)
    {
    }

    // Takes the other frame's depths, block bytes and values; the method,
    // link, pc, sizes and waiting byte stay.
    void copyFrom(const TypeFrame& other);

    FrameValue& value(int32_t index) { return m_values[index]; }
    const FrameValue& value(int32_t index) const { return m_values[index]; }
    FrameValue& local(int32_t index) { return m_values[index]; }
    FrameValue& scopeEntry(int32_t index) { return m_values[m_scopeBase + index]; }
    const FrameValue& scopeEntry(int32_t index) const { return m_values[m_scopeBase + index]; }
    FrameValue& stackEntry(int32_t index) { return m_values[m_stackBase + index]; }
    const FrameValue& stackEntry(int32_t index) const { return m_values[m_stackBase + index]; }
    // The value `below` entries under the top of the operand stack.
    FrameValue& peek(int32_t below = 0) { return stackEntry(stackDepth - 1 - below); }
    // The index in the frame of that value, as listeners receive it.
    int32_t stackIndex(int32_t below = 0) const { return m_stackBase + stackDepth - 1 - below; }

    MethodInfo* method() const { return m_method; }
    int32_t frameSize() const { return m_frameSize; }
    int32_t scopeBase() const { return m_scopeBase; }
    int32_t stackBase() const { return m_stackBase; }

    TypeFrame* next = nullptr;
    int32_t pc = 0;
    int32_t scopeDepth = 0;
    int32_t stackDepth = 0;
    int32_t withBase = -1;
    bool backwardTarget = false;
    bool exceptionTarget = false;
    bool waiting = false;

private:
    FrameValue* m_values;
    MethodInfo* m_method;
    int32_t m_frameSize;
    int32_t m_scopeBase;
    int32_t m_stackBase;
};

} // namespace razuvez
