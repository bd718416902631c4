#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace host {

// Where the shell's alerts and system-log lines go. Each is recorded and
// written to standard error; a test installs its own sink and reads them.
class AlertSink {
public:
    struct Alert {
        std::string title;
        std::string message;
        // The cancel button first, then the others.
        std::vector<std::string> buttons;
    };

    virtual ~AlertSink() = default;
    virtual void showAlert(const char* title, const char* message, std::vector<std::string> buttons = {});
    virtual void logLine(const char* text);
    // The application asks the system for user and remote notifications.
    virtual void registerForNotifications();

    bool notificationsRegistered() const;

    std::vector<Alert> alerts() const;
    std::vector<std::string> logLines() const;

    static AlertSink& current();
    // A sink that outlives its use; null brings the process's own back.
    static void install(AlertSink* sink);

private:
    mutable std::mutex m_lock;
    std::vector<Alert> m_alerts;
    std::vector<std::string> m_log;
    bool m_notificationsRegistered = false;
};

} // namespace host
