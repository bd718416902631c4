/*
 * Sends the debugger countdown and errors to the current alert sink, and holds the process-wide
 * choice of user interface and the flag for an open prompt. The default interface has no host to
 * give, while the scripted one hands out queued answers under its own lock. A successful
 * beginPrompt is paired with endPrompt, which frees the flag for the next prompt.
 */
#include "host/alert/DebuggerUi.h"

#include <atomic>

#include "host/alert/AlertSink.h"

namespace host {

namespace {
DebuggerUi g_processUi;
std::atomic<DebuggerUi*> g_installed{nullptr};
std::atomic<int32_t> g_openPrompts{0};
}

std::optional<std::string> DebuggerUi::promptForHost() { return std::nullopt; }

bool DebuggerUi::showWaiting(int32_t secondsLeft)
{
    const std::string line = "The Vyr application is waiting for the debugger to make a connection. "
                             "This may take upto " + std::to_string(secondsLeft) + " seconds.\n";
    AlertSink::current().logLine(line.c_str());
    // This version has no way to cancel, so the wait goes on.
    return true;
}

void DebuggerUi::showListenError(int32_t port)
{
    const std::string message = "The Vyr application was unable to listen on the port " + std::to_string(port)
                                + ". Please use another port.";
    AlertSink::current().showAlert("Kelvane Vyr: Listening for Port.", message.c_str(), {"Continue"});
}

void DebuggerUi::showNotConnected()
{
    AlertSink::current().showAlert("Kelvane Vyr", "Unable to connect to the debugger.", {"Continue"});
}

DebuggerUi& DebuggerUi::current()
{
    DebuggerUi* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : g_processUi;
}

void DebuggerUi::install(DebuggerUi* ui) { g_installed.store(ui, std::memory_order_release); }

bool DebuggerUi::beginPrompt()
{
    int32_t expected = 0;
    // Swaps 0 for 1 in one atomic step, so of two simultaneous callers one gets true. The one that
    // gets false must not call endPrompt, which stores 0 unconditionally and would release the
    // other's prompt.
    return g_openPrompts.compare_exchange_strong(expected, 1);
}

void DebuggerUi::endPrompt() { g_openPrompts.store(0); }

void ScriptedDebuggerUi::answerWith(std::string host)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_answers.push_back(std::move(host));
}

std::optional<std::string> ScriptedDebuggerUi::promptForHost()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Counted before the list is looked at, so prompts that got no answer count too.
    ++m_prompts;
    if (m_answers.empty())
        return std::nullopt;
    std::string answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

int32_t ScriptedDebuggerUi::prompts() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_prompts;
}

} // namespace host
