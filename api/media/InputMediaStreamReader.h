#pragma once

// The reading side of a script InputMediaStream: a loader thread of its own
// makes the media source's bytes (the picture's encoding) and then lets the
// script read them in steps of 8192 bytes, one step per delivery on the
// player's thread, which tells "progress", "complete", "close" and
// "ioError". The loader copies nothing: the bytes are in memory once made,
// and the count it advances only gates how many the script may read.
//
// At most one update is on its way at a time; a loader more than three
// rounds ahead of the deliveries waits for the next one. The reader holds
// its script object while the loader runs, a close is pending or an update
// is on its way, so that an idle stream nobody refers to can be collected.

#include <cstdint>
#include <memory>

#include "host/thread/TSafeThread.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "vm/builtins/bytes/DataInput.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {
class MediaBufferSource;
class PlayerAsyncTaskList;
}

namespace coreplayer::api {

class InputMediaStreamObject;
class ScriptObjectHold;

class InputMediaStreamReader final : public PlayerAsyncTask, public razuvez::DataInput {
public:
    static constexpr uint32_t kStepBytes = 8192;
    // Rounds a loader that is ahead only retries before it waits.
    static constexpr int32_t kRetriesBeforeWait = 3;
    static constexpr int32_t kErrStream = 2032;

    // The total is the source's size, 0 until the loader made its bytes.
    InputMediaStreamReader(CorePlayer* player, InputMediaStreamObject* owner,
                           std::unique_ptr<MediaBufferSource> source);
    ~InputMediaStreamReader() override;

    // Only when idle. A new open after the last session ended starts again
    // from the first byte; while the previous loader still runs (making the
    // bytes, or not yet at a close asked of it) that loader carries on.
    void open();
    // Only when open: the loader stops at its next round and "close" follows.
    void close();
    // The script object goes: the loader stops, nothing more is told and
    // the task ends.
    void detach();

    // Whether the source's bytes exist, which reads need.
    bool sourceLoaded() const;
    uint32_t loaded();
    uint32_t total();
    // How often the loader waited for a delivery.
    int32_t loaderWaits();
    // Not open: made, or after "complete", "close" or "ioError".
    bool idle();

    // ---- The script's reads --------------------------------------------------------------
    razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }
    // Loaded and not yet read.
    uint32_t available() override;
    // EOFError 2030 for more than is loaded and unread.
    void read(void* destination, uint32_t count) override;

    // On the player's thread: what the loader's update tells.
    void deliver();

    void onPlayerGone() override;
    void waitForStop(int32_t remainingMs, int32_t limitMs) override;

private:
    struct Outcome;

    static void threadMain(host::TSafeThread& thread, void* self);
    void run();
    // The loop after the bytes were made, until the last step or a close.
    void stepThrough();
    // Under the lock: an update goes once the lock is let go.
    void postUpdate();
    // Without the lock: sends the update that became due.
    void sendDueUpdate();
    // Under the lock, on the player's thread (the hold is counted there).
    void keepAlive();
    void setRunning(bool on);
    void dispatch(InputMediaStreamObject* target, const Outcome& outcome);

    PlayerAsyncTaskList& m_tasks;
    razuvez::Toplevel* m_toplevel;
    InputMediaStreamObject* m_owner;
    std::unique_ptr<ScriptObjectHold> m_hold;
    std::unique_ptr<MediaBufferSource> m_source;
    TVgc::TMutexWithCondition m_lock;
    bool m_closeRequested = false;
    bool m_loaderStarted = false;
    bool m_updatePosted = false;
    bool m_updateDue = false;
    bool m_loaderWaiting = false;
    bool m_progressPending = false;
    bool m_closed = false;
    bool m_completePending = false;
    bool m_errorPending = false;
    bool m_loaderFinished = false;
    // From the thread's start until its loop ended.
    bool m_looping = false;
    bool m_idle = true;
    uint32_t m_loaded = 0;
    uint32_t m_consumed = 0;
    uint32_t m_total = 0;
    int32_t m_waits = 0;
    // Last, so that it goes first: its destructor waits for the thread.
    host::TSafeThread m_thread{0};
};

} // namespace coreplayer::api
