#pragma once

#include <cstdint>
#include <string>

namespace host {

// The process's use of SDL. SDL keeps one global state: starting and
// quitting its parts from several places would let one user quit what
// another still uses, so every user goes through here. Each kind of user
// is counted: the first start of a kind starts its subsystems, its last
// stop quits them, and SDL itself is quit once no kind is in use.
class SdlSubsystems {
public:
    enum class User {
        // Video and events.
        kWindow,
        kAudio,
        kSensor,
        kGameController,
    };

    // False, with SDL's reason in error, when the subsystems would not
    // start; the user is then not counted.
    static bool start(User user, std::string* error);
    // A stop without a start is ignored.
    static void stop(User user);
    static int32_t users(User user);
};

// One counted use, stopped when it goes.
class SdlUse {
public:
    SdlUse(SdlSubsystems::User user, std::string* error) : m_user(user), m_started(SdlSubsystems::start(user, error)) {}
    ~SdlUse()
    {
        if (m_started)
            SdlSubsystems::stop(m_user);
    }
    SdlUse(const SdlUse&) = delete;
    SdlUse& operator=(const SdlUse&) = delete;

    bool started() const { return m_started; }

private:
    SdlSubsystems::User m_user;
    bool m_started;
};

} // namespace host
