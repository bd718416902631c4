#pragma once

// The engine of a stream opened with openAsync. A worker thread of its own
// opens the file, reads ahead into memory and writes what the script
// queued; the script's calls never wait for the file: reads take buffered
// bytes only, writes only queue. What happened reaches the script as events
// on the player's thread: "progress" as bytes arrive, "outputProgress" as
// queued bytes are written, "complete" at the end of the file, "close" once
// the worker closed the file, "ioError" when it failed (and then no
// "close"). At most one notice is on its way at a time, and the worker runs
// no more than four passes ahead of their delivery.
//
// The engine holds its script object alive while events may still come
// for listeners it has; an unheld stream whose object the collector frees
// is closed quietly, its queued bytes still written.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/filesystem/FileStreamEngine.h"
#include "api/filesystem/FileWriteQueue.h"
#include "host/thread/TSafeThread.h"
#include "player/core/util/ChainedByteBuffer.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {
class FileStream;
class PlatformGlobals;
} // namespace coreplayer

namespace coreplayer::api {

class ScriptObjectHold;

class AsyncFileStreamEngine final : public FileStreamEngine {
public:
    static constexpr uint32_t kReadBytes = 8192;
    static constexpr uint32_t kWritePassBytes = 65536;
    // Passes the worker may run ahead of the player's deliveries.
    static constexpr int32_t kMostLag = 3;
    // Player teardown: below this many milliseconds of its wait left, the
    // worker drops what it has not written.
    static constexpr int32_t kStopNowMs = 2000;
    static constexpr int32_t kErrNoThread = 3005;
    static constexpr int32_t kErrAppendPosition = 2037;

    AsyncFileStreamEngine(CorePlayer* player, FileStreamObject* owner, std::string path, uint32_t flags,
                          uint64_t readAhead);
    ~AsyncFileStreamEngine() override;

    // Starts the worker; one that cannot start reports 3005 by "ioError".
    void start();
    // Told before start: the worker marks the file it opens against
    // backups, which reaches a file the open creates however late the
    // worker gets to it. A file that cannot be marked ends the open with
    // "ioError" 2038.
    void markAgainstBackup() { m_marksAgainstBackup = true; }

    uint32_t bytesAvailable() override;
    // EOFError 2030 for more than is buffered: a read never waits.
    void read(void* destination, uint32_t count) override;
    void write(const void* source, uint32_t count) override;
    // IllegalOperationError 2037 in append mode.
    void setPosition(uint64_t value) override;
    uint64_t position() const override { return m_position; }
    // At the position, once every byte queued before is written.
    void truncate() override;
    // The worker writes what is queued, then closes; "close" follows.
    void close() override;
    void closeQuietly() override;
    void setReadAhead(uint64_t bytes) override;
    // The script object's listeners changed: the hold is looked at again.
    void listenersChanged() override;

    void onPlayerGone() override;
    void waitForStop(int32_t remainingMs, int32_t limitMs) override;

    // What a notice does on the player's thread.
    void deliver();

private:
    enum class Pass { kStop, kWrite, kRead };
    struct Delivery;

    static void threadMain(host::TSafeThread& thread, void* self);
    void run();
    // Until close, a stop or a failure: the failure's error id, else 0.
    int32_t runOpened(FileStream& file);
    // Under the lock: what the worker does next; a chunk to write or the
    // offset to read at.
    Pass nextPass(FileWriteChunk*& chunk, uint64_t& readOffset);
    int32_t writeChunk(FileStream& file, FileWriteChunk* chunk, std::vector<uint8_t>& scratch);
    int32_t readAt(FileStream& file, uint64_t offset);
    // The file closed; "close", or "ioError" with the error.
    void finishWorker(int32_t error, std::unique_ptr<FileStream>& file);
    // Under the lock: the notice rule of progress and output progress.
    void notePass(bool& pending, bool writes);
    // Under the lock: a notice will go once the lock is let go.
    void postNotice();
    // Without the lock: sends the notice that became due.
    void sendDueNotice();
    // Under the lock: a due notice is sent instead of waiting; 0 waits
    // until signalled.
    void waitWithLock(uint32_t milliseconds);
    void signal() { m_lock.notifyAll(); }
    void setRunning(bool on);
    bool updateMode() const { return (m_openFlags & (kRead | kWrite)) == (kRead | kWrite); }
    bool appendMode() const { return m_openFlags & kAppend; }
    // Under the lock: holds the script object while events may come for its
    // listeners, lets it go otherwise.
    void updateKeepAlive();
    bool moreDataComing() const;
    // Under the lock: what the next dispatch tells, the flags taken.
    Delivery takeDelivery();
    void dispatch(FileStreamObject* target, const Delivery& delivery);
    // Detached and cancelled after a last "close" or "ioError".
    void finishStream();

    const std::string m_path;
    bool m_marksAgainstBackup = false;
    PlatformGlobals* const m_globals;
    PlayerAsyncTaskList& m_tasks;
    TVgc::TMutexWithCondition m_lock;
    ChainedByteBuffer m_readBuffer;
    FileWriteQueue m_writeQueue;
    bool m_closeRequested = false;
    bool m_atEnd = false;
    bool m_readEnabled = false;
    bool m_opening = false;
    uint64_t m_position = 0;
    uint64_t m_readAhead;
    bool m_noticePosted = false;
    bool m_noticeDue = false;
    bool m_workerWaiting = false;
    bool m_aborting = false;
    bool m_stopNow = false;
    bool m_progressPending = false;
    bool m_closePending = false;
    bool m_completePending = false;
    bool m_outputProgressPending = false;
    int32_t m_errorId = 0;
    uint64_t m_fileSize = 0;
    // The worker's own: the platform file's offset and its lead over deliveries.
    uint64_t m_fileOffset = 0;
    int32_t m_lag = 0;
    // The player thread's only.
    std::unique_ptr<ScriptObjectHold> m_hold;
    // Last, so that it goes first: its destructor waits for the thread.
    host::TSafeThread m_thread{0};
};

} // namespace coreplayer::api
