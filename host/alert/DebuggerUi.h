#pragma once

// What the player shows while it looks for a debugger: the prompt for the
// debugger's host, the countdown while it listens, and the two errors. The
// process's own shows no prompt (a headless player has no one to ask) and
// writes the countdown and the errors to the alert sink; a test installs
// one with a list of host answers.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace host {

class DebuggerUi {
public:
    virtual ~DebuggerUi() = default;

    // The host the user names; nothing after Cancel or without a prompt.
    virtual std::optional<std::string> promptForHost();
    // The listen mode's wait, told once a second; false when the user
    // cancels the wait.
    virtual bool showWaiting(int32_t secondsLeft);
    virtual void showListenError(int32_t port);
    virtual void showNotConnected();

    static DebuggerUi& current();
    // One that outlives its use; null brings the process's own back.
    static void install(DebuggerUi* ui);

    // One prompt at a time in the process: false while another is open.
    static bool beginPrompt();
    static void endPrompt();
};

// Answers the prompt from a list, in order, then with nothing.
class ScriptedDebuggerUi : public DebuggerUi {
public:
    void answerWith(std::string host);
    std::optional<std::string> promptForHost() override;
    int32_t prompts() const;

private:
    mutable std::mutex m_lock;
    std::deque<std::string> m_answers;
    int32_t m_prompts = 0;
};

} // namespace host
