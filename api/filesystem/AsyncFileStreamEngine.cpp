#include "api/filesystem/AsyncFileStreamEngine.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "api/events/EventRaising.h"
#include "api/events/ScriptObjectHold.h"
#include "api/filesystem/FileStreamObject.h"
#include "host/container/ApplicationContainer.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/util/ScopedLock.h"
#include "player/storage/FileManager.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

// Carries no data: the delivery reads the engine's state when it runs.
class FileStreamNotice final : public NetworkASyncMessageImpl {
public:
    void deliver(PlayerAsyncTask& task) override { static_cast<AsyncFileStreamEngine&>(task).deliver(); }
};

// The longest the worker waits at once for a delivery it is ahead of.
constexpr uint32_t kLagWaitMs = 50;

} // namespace

// What one delivery dispatches, in this order.
struct AsyncFileStreamEngine::Delivery {
    int32_t error = 0;
    bool progress = false;
    bool outputProgress = false;
    bool complete = false;
    bool close = false;
    // The stream is finished with after this delivery.
    bool closes = false;
    uint64_t bytesLoaded = 0;
    uint64_t bytesPending = 0;
    uint64_t bytesTotal = 0;
};

AsyncFileStreamEngine::AsyncFileStreamEngine(CorePlayer* player, FileStreamObject* owner, std::string path,
                                             uint32_t flags, uint64_t readAhead)
    : FileStreamEngine(player, owner), m_path(std::move(path)), m_globals(player->globals()),
      m_tasks(m_globals->asyncTasks()), m_readAhead(readAhead)
{
    m_openFlags = flags;
}

AsyncFileStreamEngine::~AsyncFileStreamEngine()
{
    // Deleted with its thread still running only when the whole task list
    // goes: the worker drops what it has and ends.
    ScopedLock hold(m_lock);
    m_stopNow = true;
    m_aborting = true;
    signal();
}

void AsyncFileStreamEngine::setRunning(bool on)
{
    ScopedLock hold(m_tasks.lock());
    setRegistered(!on);
}

// ---- Notices --------------------------------------------------------------------------------

// Under the lock. Posting goes through the task list, which the player's
// thread may hold while it takes this engine's lock (teardown): the notice
// leaves once the lock is let go (sendDueNotice).
void AsyncFileStreamEngine::postNotice()
{
    if (m_noticePosted)
        return;
    m_noticePosted = true;
    m_noticeDue = true;
}

void AsyncFileStreamEngine::sendDueNotice()
{
    bool due;
    {
        ScopedLock hold(m_lock);
        due = m_noticeDue;
        m_noticeDue = false;
    }
    if (!due)
        return;
    auto* notice = new FileStreamNotice();
    if (!m_tasks.postIfAlive(notice, nullptr, id()))
        notice->discard();
}

void AsyncFileStreamEngine::waitWithLock(uint32_t milliseconds)
{
    // A signal while the lock was let go would be lost: the caller looks
    // again instead of waiting.
    if (m_noticeDue) {
        m_lock.unlock();
        sendDueNotice();
        m_lock.lock();
        return;
    }
    if (milliseconds)
        m_lock.waitFor(milliseconds);
    else
        m_lock.wait();
}

// ---- Starting ---------------------------------------------------------------------------------

void AsyncFileStreamEngine::start()
{
    setRunning(true);
    {
        ScopedLock hold(m_lock);
        m_opening = true;
        if (updateMode())
            postNotice();
        updateKeepAlive();
    }
    if (!m_thread.start(&AsyncFileStreamEngine::threadMain, this, 0, nullptr, nullptr)) {
        {
            ScopedLock hold(m_lock);
            m_opening = false;
            m_errorId = kErrNoThread;
            postNotice();
        }
        setRunning(false);
    }
    sendDueNotice();
}

void AsyncFileStreamEngine::threadMain(host::TSafeThread&, void* self)
{
    auto* engine = static_cast<AsyncFileStreamEngine*>(self);
    engine->run();
    // The last touch: a finished and cancelled engine may be deleted at once.
    engine->setRunning(false);
}

// ---- The player's side -----------------------------------------------------------------------

uint32_t AsyncFileStreamEngine::bytesAvailable()
{
    ScopedLock hold(m_lock);
    return uint32_t(std::min<uint64_t>(m_readBuffer.available(), UINT32_MAX));
}

void AsyncFileStreamEngine::read(void* destination, uint32_t count)
{
    {
        ScopedLock hold(m_lock);
        const uint64_t before = m_readBuffer.available();
        if (before >= count) {
            m_readBuffer.read(static_cast<uint8_t*>(destination), count, false);
            m_position += count;
            if (before >= m_readAhead && m_readBuffer.available() < m_readAhead)
                signal();
            return;
        }
    }
    throwEOFError();
}

void AsyncFileStreamEngine::write(const void* source, uint32_t count)
{
    if (count == 0)
        return;
    ScopedLock hold(m_lock);
    const bool wasEmpty = m_writeQueue.isEmpty();
    const auto* bytes = static_cast<const uint8_t*>(source);
    if (appendMode()) {
        m_writeQueue.append(bytes, count, 0, true);
    } else {
        // Bytes written over are no longer what a read would give.
        if (m_readBuffer.available() > count)
            m_readBuffer.skip(count);
        else
            m_readBuffer.reset();
        m_writeQueue.append(bytes, count, m_position, false);
        m_position += count;
    }
    if (wasEmpty)
        signal();
    updateKeepAlive();
}

void AsyncFileStreamEngine::setPosition(uint64_t value)
{
    if (appendMode())
        streamToplevel()->throwIllegalOperationError(kErrAppendPosition);
    {
        ScopedLock hold(m_lock);
        const uint64_t buffered = m_readBuffer.available();
        if (value > m_position && value - m_position < buffered) {
            m_readBuffer.skip(uint32_t(value - m_position));
            m_progressPending = true;
            postNotice();
        } else {
            m_readBuffer.reset();
        }
        m_atEnd = false;
        m_completePending = false;
        m_position = value;
        signal();
        if (updateMode())
            postNotice();
        updateKeepAlive();
    }
    sendDueNotice();
}

void AsyncFileStreamEngine::truncate()
{
    ScopedLock hold(m_lock);
    m_writeQueue.markTruncation(m_position);
    // As a write to an empty queue does: a waiting worker would otherwise
    // leave the truncation, and every write queued behind it, for whatever
    // wakes it next.
    signal();
    updateKeepAlive();
}

void AsyncFileStreamEngine::close()
{
    ScopedLock hold(m_lock);
    m_closeRequested = true;
    signal();
    updateKeepAlive();
    m_closed = true;
    // Attached, the engine waits for its "close" to be delivered.
    if (!attached()) {
        m_lock.unlock();
        cancel();
        m_lock.lock();
    }
}

void AsyncFileStreamEngine::closeQuietly()
{
    ScopedLock hold(m_lock);
    m_closeRequested = true;
    m_closed = true;
    signal();
}

void AsyncFileStreamEngine::setReadAhead(uint64_t bytes)
{
    ScopedLock hold(m_lock);
    m_readAhead = bytes;
    signal();
}

void AsyncFileStreamEngine::listenersChanged()
{
    ScopedLock hold(m_lock);
    updateKeepAlive();
}

void AsyncFileStreamEngine::onPlayerGone()
{
    detach();
    closeQuietly();
    cancel();
    ScopedLock hold(m_lock);
    m_aborting = true;
    signal();
}

void AsyncFileStreamEngine::waitForStop(int32_t remainingMs, int32_t)
{
    {
        ScopedLock hold(m_lock);
        m_aborting = true;
        if (remainingMs < kStopNowMs)
            m_stopNow = true;
        signal();
    }
    // The player polls on its own clock; the worker's writes take real time.
    m_thread.stopAndWait(uint32_t(std::clamp(remainingMs, 0, int32_t(PlayerAsyncTaskList::kStopPollMs))));
}

bool AsyncFileStreamEngine::moreDataComing() const
{
    return (m_openFlags & kRead) && !m_atEnd && m_readBuffer.available() < m_readAhead;
}

void AsyncFileStreamEngine::updateKeepAlive()
{
    bool hold = false;
    if (attached() && !cancelled()) {
        auto listens = [this](const char* type) {
            return m_owner->hasListenersFor(m_owner->toplevel()->core()->internCString(type), false);
        };
        hold = m_noticePosted || !m_writeQueue.isEmpty() || m_opening ||
               (listens("close") && (m_closeRequested || m_closePending)) ||
               ((listens("ioError") || listens("progress") || listens("complete")) && moreDataComing());
    }
    if (hold && !m_hold)
        m_hold = std::make_unique<ScriptObjectHold>(m_owner);
    else if (!hold)
        m_hold.reset();
}

// ---- Delivery -----------------------------------------------------------------------------------

AsyncFileStreamEngine::Delivery AsyncFileStreamEngine::takeDelivery()
{
    Delivery d;
    if (updateMode() && !m_readEnabled && m_writeQueue.isEmpty()) {
        m_readEnabled = true;
        signal();
    }
    if (m_errorId != 0) {
        d.error = m_errorId;
        m_errorId = 0;
        m_completePending = m_outputProgressPending = m_progressPending = false;
        d.closes = true;
    } else {
        if (m_progressPending || m_completePending) {
            const uint64_t buffered = m_readBuffer.available();
            d.bytesLoaded = m_position + buffered;
            d.progress = buffered > 0 || (m_progressPending && m_completePending);
            m_progressPending = false;
        }
        if (m_outputProgressPending) {
            m_outputProgressPending = false;
            d.outputProgress = true;
            d.bytesPending = m_writeQueue.pending();
            d.bytesTotal = m_writeQueue.totalQueued();
        }
        if (m_completePending) {
            m_completePending = false;
            d.complete = true;
        }
    }
    if (m_closePending) {
        m_closePending = false;
        d.close = true;
        d.closes = true;
    }
    return d;
}

void AsyncFileStreamEngine::deliver()
{
    FileStreamObject* target;
    Delivery delivery;
    {
        ScopedLock hold(m_lock);
        m_noticePosted = false;
        if (!attached())
            return;
        target = m_owner;
        delivery = takeDelivery();
    }
    // On this stack the collector still finds the object once the engine
    // lets go of it.
    if (delivery.closes)
        detach();
    dispatch(target, delivery);
    {
        ScopedLock hold(m_lock);
        if (m_workerWaiting)
            signal();
        if (!delivery.closes)
            updateKeepAlive();
    }
    if (delivery.closes)
        finishStream();
}

void AsyncFileStreamEngine::dispatch(FileStreamObject* target, const Delivery& d)
{
    razuvez::VmCore* core = target->toplevel()->core();
    auto type = [core](const char* name) { return core->internCString(name); };
    if (d.error)
        EventRaising::dispatchIOErrorEventWithFile(target, type("ioError"), false, false, d.error,
                                                   core->newStringFromUtf8CString(m_path.c_str()));
    if (d.progress)
        EventRaising::dispatchProgressEvent(target, type("progress"), false, false, d.bytesLoaded, m_fileSize);
    if (d.outputProgress)
        EventRaising::dispatchProgressEvent(target, type("outputProgress"), false, false, d.bytesPending,
                                            d.bytesTotal);
    if (d.complete)
        EventRaising::dispatchSimpleEvent(target, type("complete"), false, false);
    if (d.close)
        EventRaising::dispatchSimpleEvent(target, type("close"), false, false);
}

void AsyncFileStreamEngine::finishStream()
{
    {
        ScopedLock hold(m_lock);
        m_hold.reset();
    }
    detach();
    closeQuietly();
    cancel();
}

// ---- The worker ---------------------------------------------------------------------------------

void AsyncFileStreamEngine::run()
{
    // A file manager of the worker's own: the player's is the player thread's.
    std::unique_ptr<FileManager> files = m_globals->createFileManager();
    std::unique_ptr<FileStream> file;
    if (files) {
        if (m_openFlags & kWrite)
            ensureParentFolder(*files, m_path);
        file = files->openFile(m_path, m_openFlags);
    }
    bool unmarked = false;
    if (file && m_marksAgainstBackup && !host::setExcludedFromBackup(m_path, true)) {
        file.reset();
        unmarked = true;
    }
    {
        ScopedLock hold(m_lock);
        m_opening = false;
        if (!file) {
            const int32_t error = files && !unmarked ? files->lastError() : kFileNoError;
            m_errorId = error != kFileNoError ? error : int32_t(kFileIOError);
            postNotice();
        } else {
            m_readEnabled = (m_openFlags & kRead) && !(m_openFlags & kWrite);
            if ((m_openFlags & kRead) && !file->getLength(m_fileSize))
                m_fileSize = 0;
            postNotice();
        }
    }
    sendDueNotice();
    if (file)
        finishWorker(runOpened(*file), file);
}

int32_t AsyncFileStreamEngine::runOpened(FileStream& file)
{
    std::vector<uint8_t> scratch;
    for (;;) {
        FileWriteChunk* chunk = nullptr;
        uint64_t readOffset = 0;
        Pass pass;
        {
            ScopedLock hold(m_lock);
            pass = nextPass(chunk, readOffset);
        }
        sendDueNotice();
        if (pass == Pass::kStop)
            return kFileNoError;
        const int32_t error = pass == Pass::kWrite ? writeChunk(file, chunk, scratch) : readAt(file, readOffset);
        sendDueNotice();
        if (error != kFileNoError)
            return error;
    }
}

AsyncFileStreamEngine::Pass AsyncFileStreamEngine::nextPass(FileWriteChunk*& chunk, uint64_t& readOffset)
{
    for (;;) {
        if (m_stopNow)
            return Pass::kStop;
        if ((chunk = m_writeQueue.take()))
            return Pass::kWrite;
        if (m_closeRequested)
            return Pass::kStop;
        const uint64_t buffered = m_readBuffer.available();
        if (m_readEnabled && !m_atEnd && buffered < m_readAhead) {
            readOffset = m_position + buffered;
            return Pass::kRead;
        }
        if ((m_openFlags & kWrite) && !m_readEnabled)
            postNotice();
        waitWithLock(0);
    }
}

int32_t AsyncFileStreamEngine::writeChunk(FileStream& file, FileWriteChunk* chunk, std::vector<uint8_t>& scratch)
{
    std::unique_ptr<FileWriteChunk> owned(chunk);
    if (appendMode() || m_fileOffset != chunk->offset) {
        uint64_t position = 0;
        const bool placed = appendMode() ? file.seek(0, FileStream::kFromEnd, position)
                                         : file.seek(int64_t(chunk->offset), FileStream::kFromStart, position);
        if (!placed)
            return file.lastError();
        m_fileOffset = position;
    }
    scratch.resize(kWritePassBytes);
    while (!chunk->data.isEmpty()) {
        const uint32_t count = chunk->data.read(scratch.data(), kWritePassBytes, false);
        if (!file.writeIfSpace(scratch.data(), count))
            return spaceCheckedWriteError(file);
        m_fileOffset += count;
        ScopedLock hold(m_lock);
        m_readEnabled = false;
        m_writeQueue.written(count);
        notePass(m_outputProgressPending, true);
    }
    if (chunk->truncateAfter && !file.truncateAtPosition())
        return file.lastError();
    ScopedLock hold(m_lock);
    m_writeQueue.recycle(owned.release());
    return kFileNoError;
}

int32_t AsyncFileStreamEngine::readAt(FileStream& file, uint64_t offset)
{
    if (m_fileOffset != offset) {
        uint64_t position = 0;
        if (!file.seek(int64_t(offset), FileStream::kFromStart, position)) {
            ScopedLock hold(m_lock);
            m_atEnd = true;
            m_completePending = true;
            postNotice();
            return kFileNoError;
        }
        m_fileOffset = position;
    }
    uint8_t bytes[kReadBytes];
    size_t got = 0;
    if (!file.read(bytes, sizeof bytes, got))
        return file.lastError();
    m_fileOffset += got;
    ScopedLock hold(m_lock);
    if (got == 0) {
        m_atEnd = true;
        m_completePending = true;
        postNotice();
        return kFileNoError;
    }
    // The script may have read or moved meanwhile: only bytes from where the
    // buffer now ends join it.
    const uint64_t bufferEnd = m_position + m_readBuffer.available();
    if (bufferEnd >= offset && bufferEnd - offset < got) {
        const uint64_t skip = bufferEnd - offset;
        m_readBuffer.write(bytes + skip, uint32_t(got - skip));
        notePass(m_progressPending, false);
    }
    return kFileNoError;
}

void AsyncFileStreamEngine::notePass(bool& pending, bool writes)
{
    if (writes && m_aborting)
        return;
    if (!pending) {
        pending = true;
        postNotice();
        m_lag = 0;
        return;
    }
    const bool mustWait = m_lag >= kMostLag;
    ++m_lag;
    if (!mustWait)
        return;
    m_workerWaiting = true;
    // Until the delivery took the pending report, or nobody will.
    while (pending && !m_stopNow && !m_aborting && !m_closeRequested)
        waitWithLock(kLagWaitMs);
    m_workerWaiting = false;
}

void AsyncFileStreamEngine::finishWorker(int32_t error, std::unique_ptr<FileStream>& file)
{
    file.reset();
    {
        ScopedLock hold(m_lock);
        if (!m_aborting) {
            if (error != kFileNoError)
                m_errorId = error;
            else
                m_closePending = true;
            postNotice();
        }
    }
    sendDueNotice();
}

} // namespace coreplayer::api
