#pragma once

#include <cstdint>
#include <functional>
#include <map>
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

    // A dialog that waits for the user's answer: the button pressed (its
    // index, the cancel button 0) and, for one with a text field, its text.
    struct Dialog {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
        bool textField = false;
        std::string defaultText;
    };
    using Answer = std::function<void(int32_t button, const std::string& text)>;

    virtual ~AlertSink() = default;
    virtual void showAlert(const char* title, const char* message, std::vector<std::string> buttons = {});
    virtual void logLine(const char* text);
    // The application asks the system for user and remote notifications.
    virtual void registerForNotifications();

    // Shown until answered or dismissed; its id. Main thread only, as are
    // the answers, which run outside the sink's lock.
    virtual int32_t presentDialog(Dialog dialog, Answer answer);
    // Closed as if the cancel button was pressed; nothing for an id no
    // longer shown.
    void dismissDialog(int32_t id);
    // The user's answer; false when no dialog of the id is shown.
    bool answerDialog(int32_t id, int32_t button, const std::string& text = "");
    // The dialogs shown now, by id.
    std::map<int32_t, Dialog> shownDialogs() const;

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
    struct ShownDialog {
        Dialog dialog;
        Answer answer;
    };
    std::map<int32_t, ShownDialog> m_dialogs;
    int32_t m_lastDialog = 0;
    bool m_notificationsRegistered = false;
};

} // namespace host
