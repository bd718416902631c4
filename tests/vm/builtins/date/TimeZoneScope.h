#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace razuvez {

// The process's local zone set to one of the tz database for the scope's
// life (CTest runs every case in a process of its own).
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        if (const char* previous = std::getenv("TZ"))
            m_previous = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_previous)
            setenv("TZ", m_previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    std::optional<std::string> m_previous;
};

constexpr const char* kUtcZone = "UTC";
constexpr const char* kPacificZone = "America/Los_Angeles";
constexpr const char* kIndiaZone = "Asia/Kolkata";

} // namespace razuvez
