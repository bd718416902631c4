#pragma once

// The permission requests one asker has outstanding. The service keeps a
// request until it answers, which may come after the asker went: the
// request then tells no one and goes.

#include <cstdint>
#include <functional>
#include <vector>

namespace coreplayer {

class PermissionService;

class PermissionAsks {
public:
    using Answered = std::function<void(int32_t status)>;

    explicit PermissionAsks(Answered answered) : m_answered(std::move(answered)) {}
    ~PermissionAsks();
    PermissionAsks(const PermissionAsks&) = delete;
    PermissionAsks& operator=(const PermissionAsks&) = delete;

    // The service may answer at once, inside the call.
    void ask(PermissionService& service, int32_t kind);

private:
    class Ask;
    void answered(Ask* ask, int32_t status);

    Answered m_answered;
    std::vector<Ask*> m_asks;
};

} // namespace coreplayer
