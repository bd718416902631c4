#pragma once

// Reads a large local file for a provider on a thread of its own, in blocks
// of 64 KiB posted to the provider's task as data messages, then a finish
// (or a failure with -36 after a read error). The thread keeps the reader
// alive and is never waited for: the provider may go while it runs (its
// destruction may hold the task list's lock, under which the thread posts),
// and cancelling only tells the thread to stop. Blocks the player has not
// taken are counted; past a bound the thread waits for the player. The blocks
// the player is done with come back for later reads, so a steady read takes
// no fresh memory.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace coreplayer {
class CorePlayer;
class FileStream;
class PlayerAsyncTaskList;
}

namespace vyr {

class URLStreamProviderMessage;

class LocalFileReader : public std::enable_shared_from_this<LocalFileReader> {
public:
    static constexpr size_t kBlockBytes = 65536;
    static constexpr size_t kHoldAtBytes = 4 * 1024 * 1024;

    LocalFileReader(coreplayer::CorePlayer* player, uint64_t taskId, uint32_t number,
                    std::unique_ptr<coreplayer::FileStream> file);
    ~LocalFileReader();
    LocalFileReader(const LocalFileReader&) = delete;
    LocalFileReader& operator=(const LocalFileReader&) = delete;

    void start();
    void cancel();
    // The player took a block's bytes.
    void taken(size_t bytes);

    // Blocks the player's thread is done with, kept for the reader's next
    // reads; shared with the messages that carry them, which may outlive it.
    class BlockPool {
    public:
        // A block of kBlockBytes bytes, a spare one when there is one.
        std::string take();
        void giveBack(std::string&& block);

    private:
        std::mutex m_lock;
        std::vector<std::string> m_spare;
    };

private:
    void run();
    // False once cancelled.
    bool waitForRoom();
    void post(URLStreamProviderMessage* message);

    coreplayer::PlayerAsyncTaskList& m_tasks;
    coreplayer::CorePlayer* m_player;
    uint64_t m_taskId;
    uint32_t m_number;
    std::unique_ptr<coreplayer::FileStream> m_file;
    std::shared_ptr<BlockPool> m_pool = std::make_shared<BlockPool>();
    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_queuedBytes = 0;
    bool m_cancelled = false;
};

} // namespace vyr
