#pragma once

// Runs its body when the scope ends, however a test leaves it: an assertion
// that returns early undoes what the test installed all the same.

#include <utility>

namespace vyr {

template <typename Body>
class ScopeExit {
public:
    explicit ScopeExit(Body body) : m_body(std::move(body)) {}
    ~ScopeExit() { m_body(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Body m_body;
};

} // namespace vyr
