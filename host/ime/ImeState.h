#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace host {

class SoftKeyboardController;

// One clause of the text being composed: its range, and the attribute word
// whose low byte marks the clause selected and whose high byte converted.
struct ImeClause {
    int32_t start = 0;
    int32_t end = 0;
    uint16_t attributes = 0;

    bool selected() const { return (attributes & 0xff) != 0; }
    bool converted() const { return attributes >= 0x100; }
};

// The input-method state of one stage: whether composition is held back
// now, the client whose text the composition edits, the clauses of the
// composition under way, whether a call into the client is running, and
// the device's soft keyboard. The client is an object of the script that
// attached it, opaque here; whoever attaches one keeps it alive while it
// is attached. A headless run has no input method, so the state is set by
// whoever installs it, and every attach, detach and cancel is recorded.
class ImeState {
public:
    struct ClientChange {
        enum Kind : uint8_t { kAttach, kDetach };
        Kind kind;
        void* client;
    };

    ImeState() = default;
    virtual ~ImeState() = default;
    ImeState(const ImeState&) = delete;
    ImeState& operator=(const ImeState&) = delete;

    virtual bool compositionSuppressed() const { return m_suppressed; }
    void setCompositionSuppressed(bool on) { m_suppressed = on; }

    void* client() const { return m_client; }
    // The platform's own choice of client, not recorded.
    void setClient(void* client) { m_client = client; }
    // A null client detaches.
    virtual void attachClient(void* client);
    void detachClient() { attachClient(nullptr); }
    const std::vector<ClientChange>& clientChanges() const { return m_changes; }

    const std::vector<ImeClause>& clauses() const { return m_clauses; }
    void setClauses(std::vector<ImeClause> clauses) { m_clauses = std::move(clauses); }

    // Set while the state's own call into the client runs.
    bool callInProgress() const { return m_callInProgress; }
    void setCallInProgress(bool on) { m_callInProgress = on; }

    // The composition under way is dropped with its clauses.
    virtual void cancelComposition();
    int32_t cancelledCompositions() const { return m_cancelled; }

    // Null on a device without a soft keyboard to drive.
    SoftKeyboardController* keyboardController() const { return m_keyboard; }
    void setKeyboardController(SoftKeyboardController* keyboard) { m_keyboard = keyboard; }
    // Whether the keyboard came up; false without a controller.
    bool showSoftKeyboard();
    // The controller shows the keys of the type code from now on.
    void updateSoftKeyboardType(int32_t type);

private:
    bool m_suppressed = false;
    bool m_callInProgress = false;
    void* m_client = nullptr;
    std::vector<ClientChange> m_changes;
    std::vector<ImeClause> m_clauses;
    int32_t m_cancelled = 0;
    SoftKeyboardController* m_keyboard = nullptr;
};

} // namespace host
