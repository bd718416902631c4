#pragma once

// A file reference's load of its whole file into a ByteArray, and its save
// of a ByteArray to a chosen destination. A thread of each does the file's
// I/O; the player thread moves the bytes between the array and the thread
// through one buffer of 512 KiB at a time, a buffer a tick, and tells the
// object "open", "progress", "complete" or "ioError" 2038, the operation
// ended before its last event.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/thread/TSafeThread.h"

namespace coreplayer {

class CorePlayer;
class FileBytes;
class FileManager;
class FileReferenceCore;
class FileReferenceOwner;
class SaveTarget;

// What a poll found: nothing going on, work still going, or the end told.
enum class FilePoll { kIdle, kBusy, kEnded };

// One transfer buffer.
struct FileChunk {
    std::vector<uint8_t> bytes;
    uint32_t length = 0;
};

class FileLoad {
public:
    static constexpr uint32_t kChunkBytes = 524288;
    static constexpr int32_t kThreadKind = 100;
    static constexpr uint32_t kStopWaitMs = 5000;
    enum State : int32_t { kIdle = 0, kReading = 1, kDone = 2, kFailed = 3 };

    explicit FileLoad(CorePlayer& player);
    ~FileLoad();

    // False while a reader runs.
    bool start(const std::string& path, std::unique_ptr<FileBytes> target);
    void stop();
    int32_t state() const;
    // The array once every byte arrived, else null.
    FileBytes* loadedData() const;
    // The player thread's step.
    FilePoll poll(FileReferenceOwner& owner, FileReferenceCore& core);

private:
    static void threadMain(host::TSafeThread& thread, void* self);
    void read(host::TSafeThread& thread);
    // Waits until the last hand-over was taken; false when asked to stop.
    bool handOver(host::TSafeThread& thread, FileChunk* chunk);
    void setState(int32_t state);

    CorePlayer& m_player;
    std::string m_path;
    std::unique_ptr<FileBytes> m_target;
    host::TSafeThread m_thread{kThreadKind};
    mutable std::mutex m_lock;
    int32_t m_state = kIdle;
    FileChunk* m_handoff = nullptr;
    uint32_t m_total = 0;
    // The player thread's.
    uint32_t m_received = 0;
    bool m_opened = false;
};

class FileSave {
public:
    static constexpr uint32_t kChunkBytes = FileLoad::kChunkBytes;
    static constexpr int32_t kThreadKind = 101;
    static constexpr uint32_t kStopWaitMs = 5000;
    enum State : int32_t { kIdle = 0, kWriting = 1, kDone = 2, kFailed = 3 };

    explicit FileSave(CorePlayer& player);
    ~FileSave();

    // The writer waits for the destination (answer); the bytes are the
    // array's from its position.
    bool start(std::unique_ptr<FileBytes> source);
    // The dialog's answer: the chosen destination, or none.
    void answer(std::unique_ptr<SaveTarget> target);
    void stop();
    FilePoll poll(FileReferenceOwner& owner, FileReferenceCore& core);

private:
    static void threadMain(host::TSafeThread& thread, void* self);
    void write(host::TSafeThread& thread);
    bool waitForAnswer(host::TSafeThread& thread);
    void setState(int32_t state);

    CorePlayer& m_player;
    std::unique_ptr<FileBytes> m_source;
    std::unique_ptr<SaveTarget> m_target;
    host::TSafeThread m_thread{kThreadKind};
    std::mutex m_lock;
    std::condition_variable m_answered;
    bool m_hasAnswer = false;
    int32_t m_state = kIdle;
    FileChunk* m_request = nullptr;
    uint32_t m_total = 0;
    uint32_t m_written = 0;
    bool m_opened = false;
};

} // namespace coreplayer
