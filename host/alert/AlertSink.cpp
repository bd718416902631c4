/*
 * Keeps in memory what the shell would show, and echoes alerts, log lines, the notification
 * request and new dialogs to standard error. One mutex guards the records, and the readers return
 * copies, so a caller can go through them while other threads add more. A dialog stays in the map
 * with its answer function until answerDialog takes both out. Callers reach the sink through
 * current, which falls back to the process's own.
 */
#include "host/alert/AlertSink.h"

#include <atomic>
#include <cstdio>

namespace host {

namespace {
AlertSink g_processSink;
std::atomic<AlertSink*> g_installed{nullptr};

// Null becomes "", because neither a std::string nor the C output calls accept a null pointer.
const char* orEmpty(const char* text)
{
    return text ? text : "";
}
}

void AlertSink::showAlert(const char* title, const char* message, std::vector<std::string> buttons)
{
    // Built before the buttons are moved into the record; {"OK", "Help"} gives " [OK] [Help]".
    std::string shownButtons;
    for (const std::string& button : buttons)
        shownButtons += " [" + button + "]";
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_alerts.push_back(Alert{orEmpty(title), orEmpty(message), std::move(buttons)});
    }
    std::fprintf(stderr, "[alert] %s: %s%s\n", orEmpty(title), orEmpty(message), shownButtons.c_str());
}

void AlertSink::logLine(const char* text)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_log.emplace_back(orEmpty(text));
    }
    std::fputs(orEmpty(text), stderr);
}

void AlertSink::registerForNotifications()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_notificationsRegistered = true;
    }
    std::fputs("[notifications] registered for alerts, badges and sounds\n", stderr);
}

int32_t AlertSink::presentDialog(Dialog dialog, Answer answer)
{
    std::string shownButtons;
    for (const std::string& button : dialog.buttons)
        shownButtons += " [" + button + "]";
    std::fprintf(stderr, "[dialog] %s: %s%s\n", dialog.title.c_str(), dialog.message.c_str(), shownButtons.c_str());
    std::lock_guard<std::mutex> hold(m_lock);
    // Counts up before use, so the first id is 1.
    const int32_t id = ++m_lastDialog;
    m_dialogs.emplace(id, ShownDialog{std::move(dialog), std::move(answer)});
    return id;
}

void AlertSink::dismissDialog(int32_t id) { answerDialog(id, 0); }

bool AlertSink::answerDialog(int32_t id, int32_t button, const std::string& text)
{
    Answer answer;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto shown = m_dialogs.find(id);
        if (shown == m_dialogs.end())
            return false;
        // Taking the answer out and erasing the entry under one lock lets a dialog be answered
        // once; a second call with the id gets false. The answer then runs unlocked, so it may
        // itself present a dialog.
        answer = std::move(shown->second.answer);
        m_dialogs.erase(shown);
    }
    // Calling an empty std::function would throw.
    if (answer)
        answer(button, text);
    return true;
}

std::map<int32_t, AlertSink::Dialog> AlertSink::shownDialogs() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::map<int32_t, Dialog> shown;
    for (const auto& [id, entry] : m_dialogs)
        shown.emplace(id, entry.dialog);
    return shown;
}

bool AlertSink::notificationsRegistered() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_notificationsRegistered;
}

std::vector<AlertSink::Alert> AlertSink::alerts() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_alerts;
}

std::vector<std::string> AlertSink::logLines() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_log;
}

AlertSink& AlertSink::current()
{
    AlertSink* sink = g_installed.load(std::memory_order_acquire);
    return sink ? *sink : g_processSink;
}

void AlertSink::install(AlertSink* sink)
{
    g_installed.store(sink, std::memory_order_release);
}

} // namespace host
