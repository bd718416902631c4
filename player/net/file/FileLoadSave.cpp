/*
 * Moves whole files to and from script byte arrays, with the disk work on a thread and the arrays
 * touched only on the player thread. Each direction has one slot guarded by m_lock: a load's
 * reader puts a full chunk in m_handoff and poll() empties it, while a save's writer puts an empty
 * chunk in m_request and poll() fills it. Two chunks alternate, so one can be on its way to or
 * from the disk while the other waits for a poll. The threads only set a state; poll() turns it
 * into the script's events.
 */
#include "player/net/file/FileLoadSave.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/net/file/FileBytes.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/FileReferenceOwner.h"
#include "player/net/file/SaveTarget.h"
#include "player/storage/FileManager.h"
#include "player/storage/FileStream.h"

namespace coreplayer {

namespace {

// poll() does not signal the thread when it clears the slot, so the thread looks again after each
// such sleep.
constexpr auto kWaitStep = std::chrono::milliseconds(10);

void tell(FileReferenceOwner& owner, const char* event)
{
    FileReferenceNotice notice;
    notice.scriptEvent = event;
    owner.notify(notice);
}

// The operation ends before its last event.
FilePoll endWith(FileReferenceOwner& owner, FileReferenceCore& core, const char* event, int32_t errorId = 0)
{
    // With the operation already over, a listener of the last event can begin another one on the
    // same core, which tryBeginOperation() would refuse before.
    core.endOperation();
    FileReferenceNotice notice;
    notice.scriptEvent = event;
    notice.errorId = errorId;
    owner.notify(notice);
    return FilePoll::kEnded;
}

} // namespace

// ---- Load --------------------------------------------------------------------------

FileLoad::FileLoad(CorePlayer& player) : m_player(player) {}

FileLoad::~FileLoad()
{
    stop();
}

bool FileLoad::start(const std::string& path, std::unique_ptr<FileBytes> target)
{
    // A reader whose last buffer was taken is only ending.
    if (m_thread.isRunning() && (state() == kReading || !m_thread.stopAndWait(kStopWaitMs)))
        return false;
    // No reader runs at this point, so these fields can be set without the lock; the new thread
    // sees them because it starts afterwards.
    m_path = path;
    m_target = std::move(target);
    m_total = 0;
    m_received = 0;
    m_opened = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_handoff = nullptr;
        m_state = kReading;
    }
    if (m_thread.start(&threadMain, this, 0, "FileReference", &m_player.registries().threadList))
        return true;
    setState(kIdle);
    return false;
}

void FileLoad::stop()
{
    // Stopping a running reader leaves m_state and m_handoff as they are. With no thread running,
    // the state falls back to kIdle, and loadedData() turns null even after a finished load.
    if (m_thread.isRunning()) {
        m_thread.stopAndWait(kStopWaitMs);
        return;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_handoff = nullptr;
    m_state = kIdle;
}

int32_t FileLoad::state() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state;
}

// The array stays owned by m_target, and the next start() replaces it.
FileBytes* FileLoad::loadedData() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state == kDone ? m_target.get() : nullptr;
}

void FileLoad::setState(int32_t state)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_state = state;
    // The chunks live on the reader's stack and go when read() returns, so an untaken one is
    // withdrawn first. poll() copies under the same lock, so a chunk cannot vanish in the middle
    // of a copy.
    if (state == kFailed)
        m_handoff = nullptr;
}

void FileLoad::threadMain(host::TSafeThread& thread, void* self)
{
    static_cast<FileLoad*>(self)->read(thread);
}

// The slot must be empty before it is filled, so returning true also means that the previous chunk
// was taken and may be reused. With a null chunk it is purely a wait for the last one.
bool FileLoad::handOver(host::TSafeThread& thread, FileChunk* chunk)
{
    for (;;) {
        if (thread.isStopRequested())
            return false;
        thread.checkSuspend();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_handoff) {
                m_handoff = chunk;
                return true;
            }
        }
        std::this_thread::sleep_for(kWaitStep);
    }
}

// The first hand-over is the empty first buffer: the array takes its
// length before any bytes. A read that ends before the size is a failure,
// not an endless run of empty hand-overs.
void FileLoad::read(host::TSafeThread& thread)
{
    std::unique_ptr<FileManager> files = m_player.globals()->createFileManager();
    std::unique_ptr<FileStream> file = files ? files->openForRead(m_path) : nullptr;
    uint64_t size = 0;
    if (!file || !file->getLength(size) || size > UINT32_MAX) {
        setState(kFailed);
        return;
    }
    // Written without the lock, yet before the first hand-over: poll() reads it only after seeing
    // a chunk under the lock, so it sees this value.
    m_total = uint32_t(size);
    // For 1,000,000 bytes each buffer holds 524288, and the hand-overs carry 0, 524288 and 475712
    // bytes. An empty file needs only the first.
    FileChunk chunks[2];
    chunks[0].bytes.resize(std::min(m_total, kChunkBytes));
    chunks[1].bytes.resize(std::min(m_total, kChunkBytes));
    FileChunk* current = &chunks[0];
    FileChunk* next = &chunks[1];
    uint32_t sum = 0;
    for (;;) {
        if (!handOver(thread, current))
            return;
        sum += current->length;
        if (sum == m_total)
            break;
        size_t count = 0;
        const uint32_t want = std::min(m_total - sum, kChunkBytes);
        // A short read is fine: the chunk carries the count actually read and the next pass asks
        // for the rest.
        if (!file->read(next->bytes.data(), want, count) || count == 0) {
            setState(kFailed);
            return;
        }
        next->length = uint32_t(count);
        std::swap(current, next);
    }
    // The player thread takes the last buffer before the chunks go.
    handOver(thread, nullptr);
}

FilePoll FileLoad::poll(FileReferenceOwner& owner, FileReferenceCore& core)
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_state == kFailed) {
        m_handoff = nullptr;
        m_state = kIdle;
        // Unlocked first because stop() takes m_lock itself when no thread runs, and the mutex is
        // not recursive.
        hold.unlock();
        stop();
        return endWith(owner, core, "ioError", FileReferenceCore::kFileIOErrorId);
    }
    // The thread is tested along with the slot: after a stopped read m_handoff may still hold the
    // address of a chunk that went with the reader's stack.
    if (!m_thread.isRunning() || !m_handoff)
        return m_thread.isRunning() ? FilePoll::kBusy : FilePoll::kIdle;
    if (!m_opened && !m_target->setLength(m_total)) {
        // The refusal is told as an "ioError" by the next poll, which also stops the reader.
        m_state = kFailed;
        return FilePoll::kBusy;
    }
    if (m_handoff->length)
        m_target->writeBytes(m_handoff->bytes.data(), m_handoff->length);
    m_received += m_handoff->length;
    m_handoff = nullptr;
    // Events are sent without the lock, since a listener may cancel and so come back into stop().
    hold.unlock();
    if (!m_opened) {
        m_opened = true;
        tell(owner, "open");
    }
    // An empty file tells "open" and "complete" in a single poll, with no progress between them.
    if (m_total != 0)
        owner.progress(m_received, m_total);
    if (m_received != m_total)
        return FilePoll::kBusy;
    m_target->setPosition(0);
    // Set before the event, so that loadedData() already gives the array to a listener of
    // "complete".
    setState(kDone);
    return endWith(owner, core, "complete");
}

// ---- Save --------------------------------------------------------------------------

FileSave::FileSave(CorePlayer& player) : m_player(player) {}

FileSave::~FileSave()
{
    answer(nullptr);
    stop();
}

// What is saved is the array from its position on: a total of the whole
// length would never be reached.
bool FileSave::start(std::unique_ptr<FileBytes> source)
{
    stop();
    m_source = std::move(source);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_request = nullptr;
        // With a length of 100 and a position of 30 the total is 70; a position of 120 is cut to
        // the length and gives 0 instead of wrapping round.
        m_total = m_source->length() - std::min(m_source->position(), m_source->length());
        m_written = 0;
        // An earlier answer is forgotten here, so answer() has to come after start().
        m_hasAnswer = false;
        m_target.reset();
        m_state = kIdle;
    }
    m_opened = false;
    return m_thread.start(&threadMain, this, 0, "FileReference", &m_player.registries().threadList);
}

// m_hasAnswer tells a dialog that ended without a destination from one still open. A null target
// ends the writer with the state still kIdle, so poll() reports kIdle and sends no event.
void FileSave::answer(std::unique_ptr<SaveTarget> target)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_target = std::move(target);
        m_hasAnswer = true;
    }
    m_answered.notify_all();
}

void FileSave::stop()
{
    if (m_thread.isRunning()) {
        // The stop is requested before the wake-up, because a writer waiting for its destination
        // looks at that flag again when it wakes.
        m_thread.requestStop();
        m_answered.notify_all();
        m_thread.stopAndWait(kStopWaitMs);
        return;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_request = nullptr;
    m_state = kIdle;
}

void FileSave::setState(int32_t state)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_state = state;
}

void FileSave::threadMain(host::TSafeThread& thread, void* self)
{
    static_cast<FileSave*>(self)->write(thread);
}

bool FileSave::waitForAnswer(host::TSafeThread& thread)
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_answered.wait(hold, [&] { return m_hasAnswer || thread.isStopRequested(); });
    if (!m_target || thread.isStopRequested())
        return false;
    m_state = kWriting;
    return true;
}

void FileSave::write(host::TSafeThread& thread)
{
    if (!waitForAnswer(thread))
        return;
    std::unique_ptr<FileManager> files = m_player.globals()->createFileManager();
    std::unique_ptr<FileStream> writer = files ? m_target->createWriter(*files) : nullptr;
    bool failed = !writer;
    FileChunk chunks[2];
    chunks[0].bytes.resize(kChunkBytes);
    chunks[1].bytes.resize(kChunkBytes);
    FileChunk* empty = &chunks[0];
    FileChunk* filled = &chunks[1];
    bool complete = false;
    // Each pass offers the empty chunk to poll() and meanwhile writes the one filled before. The
    // first pass has nothing to write, so 1,000,000 bytes take one pass to offer, one to write
    // 524288 and offer again, and a last one to write 475712, besides the passes that only sleep.
    while (!complete) {
        if (thread.isStopRequested()) {
            setState(kIdle);
            break;
        }
        thread.checkSuspend();
        {
            std::unique_lock<std::mutex> hold(m_lock);
            // Tested before the slot: poll() likewise looks at kFailed first and then clears
            // m_request, so it does not fill a chunk that ended with the writer.
            if (failed) {
                m_state = kFailed;
                break;
            }
            // m_written counts what poll() took from the array, not what reached the disk: the
            // last chunk is still written below in this pass. A total of 0 comes here at once and
            // commits a file without bytes.
            if (m_written == m_total && !m_request) {
                complete = true;
            } else if (m_request) {
                hold.unlock();
                std::this_thread::sleep_for(kWaitStep);
                continue;
            } else {
                m_request = empty;
            }
        }
        if (filled->length && !writer->write(filled->bytes.data(), filled->length))
            failed = true;
        filled->length = 0;
        std::swap(empty, filled);
        if (complete && failed) {
            setState(kFailed);
            // The last write failed, so the commit is skipped and the target discarded.
            complete = false;
            break;
        }
    }
    // The stream is closed before the target is committed or discarded.
    writer.reset();
    if (complete && files && m_target->commit(*files))
        setState(kDone);
    else if (complete)
        setState(kFailed);
    else if (files)
        m_target->discard(*files);
}

FilePoll FileSave::poll(FileReferenceOwner& owner, FileReferenceCore& core)
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_state == kDone) {
        m_state = kIdle;
        hold.unlock();
        return endWith(owner, core, "complete");
    }
    if (m_state == kFailed) {
        m_request = nullptr;
        m_state = kIdle;
        hold.unlock();
        stop();
        return endWith(owner, core, "ioError", FileReferenceCore::kFileIOErrorId);
    }
    if (!m_thread.isRunning() || !m_request)
        return m_thread.isRunning() ? FilePoll::kBusy : FilePoll::kIdle;
    const uint32_t count = std::min(m_total - m_written, kChunkBytes);
    if (count)
        m_source->readBytes(m_request->bytes.data(), count);
    m_request->length = count;
    m_request = nullptr;
    m_written += count;
    hold.unlock();
    if (count && !m_opened) {
        m_opened = true;
        tell(owner, "open");
    }
    // This counts bytes handed to the writer, so the full total can be told before the disk has
    // them; "complete" waits for the commit.
    owner.progress(m_written, m_total);
    return FilePoll::kBusy;
}

} // namespace coreplayer
