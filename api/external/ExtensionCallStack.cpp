#include "api/external/ExtensionCallStack.h"

#include <algorithm>

namespace coreplayer::api {

namespace {

thread_local ExtensionCallStack* t_stack = nullptr;

} // namespace

ExtensionCallStack::ExtensionCallStack() : m_entries(new ExtensionContextObject*[kInitialCapacity]) {}

ExtensionCallStack::~ExtensionCallStack() { delete[] m_entries; }

void ExtensionCallStack::grow()
{
    const int32_t capacity = m_capacity * 5 / 4;
    auto** entries = new ExtensionContextObject*[capacity];
    std::copy(m_entries, m_entries + m_count, entries);
    delete[] m_entries;
    m_entries = entries;
    m_capacity = capacity;
}

void ExtensionCallStack::push(ExtensionContextObject* context)
{
    if (!t_stack)
        t_stack = new ExtensionCallStack();
    if (t_stack->m_count == t_stack->m_capacity)
        t_stack->grow();
    t_stack->m_entries[t_stack->m_count++] = context;
}

void ExtensionCallStack::pop()
{
    if (!t_stack || t_stack->m_count == 0)
        return;
    if (--t_stack->m_count == 0) {
        delete t_stack;
        t_stack = nullptr;
    }
}

ExtensionContextObject* ExtensionCallStack::current()
{
    return t_stack && t_stack->m_count > 0 ? t_stack->m_entries[t_stack->m_count - 1] : nullptr;
}

int32_t ExtensionCallStack::capacity() { return t_stack ? t_stack->m_capacity : 0; }

int32_t ExtensionCallStack::depth() { return t_stack ? t_stack->m_count : 0; }

} // namespace coreplayer::api
