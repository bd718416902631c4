#pragma once

// The extension calls running on this thread, innermost last: what the
// extension interface works against. The stack is made at the first push
// on a thread and goes when its last call returns.

#include <cstdint>

namespace coreplayer::api {

class ExtensionContextObject;

class ExtensionCallStack {
public:
    static constexpr int32_t kInitialCapacity = 128;

    static void push(ExtensionContextObject* context);
    static void pop();
    // Null when no call runs on this thread.
    static ExtensionContextObject* current();
    // 0 while the thread has no stack.
    static int32_t capacity();
    static int32_t depth();

private:
    ExtensionCallStack();
    ~ExtensionCallStack();
    ExtensionCallStack(const ExtensionCallStack&) = delete;
    ExtensionCallStack& operator=(const ExtensionCallStack&) = delete;

    void grow();

    ExtensionContextObject** m_entries;
    int32_t m_count = 0;
    int32_t m_capacity = kInitialCapacity;
};

} // namespace coreplayer::api
