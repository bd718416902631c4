#pragma once

// Sets whether sandbox violations are reported for a scope. Access tests
// made only to decide whether to call listeners, to pick an event target or
// to compare domains run with reporting off.

namespace coreplayer {

class CorePlayer;

class ViolationReportScope {
public:
    ViolationReportScope(CorePlayer& player, bool reporting);
    ~ViolationReportScope();
    ViolationReportScope(const ViolationReportScope&) = delete;
    ViolationReportScope& operator=(const ViolationReportScope&) = delete;

private:
    CorePlayer& m_player;
    bool m_saved;
};

} // namespace coreplayer
