/*
 * Feeds a file to the player's thread under a byte budget. run loops over waitForRoom, a read into
 * a pooled block and a post; taken lowers m_queuedBytes and wakes the loop. m_lock guards that
 * count and the cancel flag, while the pool has its own lock because messages share it. start
 * needs a reader already owned by a shared_ptr.
 */
#include "platform/ios/net/LocalFileReader.h"

#include <thread>
#include <utility>

#include "platform/ios/net/CocoaURLStreamProvider.h"
#include "platform/ios/net/URLStreamProviderMessage.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/storage/FileStream.h"

namespace vyr {

namespace {

// Spare blocks kept: what the reader may have out before it waits, and two more.
constexpr size_t kMostSpareBlocks = LocalFileReader::kHoldAtBytes / LocalFileReader::kBlockBytes + 2;

// A block of the file, given back to the reader's pool when the player is done with it.
class FileBlockMessage final : public URLStreamProviderMessage {
public:
    FileBlockMessage(uint32_t transfer, std::shared_ptr<LocalFileReader::BlockPool> pool)
        : URLStreamProviderMessage(kData, transfer), m_pool(std::move(pool))
    {
        bytes = m_pool->take();
    }
    // The base's bytes still exist while this body runs, so the block can be moved out. Deleting
    // an unposted message returns its block as well.
    ~FileBlockMessage() override { m_pool->giveBack(std::move(bytes)); }

private:
    std::shared_ptr<LocalFileReader::BlockPool> m_pool;
};

} // namespace

std::string LocalFileReader::BlockPool::take()
{
    std::string block;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (!m_spare.empty()) {
            block = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    // A spare may come back shortened: one cut to 34464 bytes grows to 65536 again. Done outside
    // the lock, so a fresh allocation holds nobody up.
    block.resize(kBlockBytes);
    return block;
}

void LocalFileReader::BlockPool::giveBack(std::string&& block)
{
    // A string whose storage was moved elsewhere would spare no allocation, so it is not kept.
    if (block.capacity() < kBlockBytes)
        return;
    const std::lock_guard<std::mutex> hold(m_lock);
    if (m_spare.size() < kMostSpareBlocks)
        m_spare.push_back(std::move(block));
}

LocalFileReader::LocalFileReader(coreplayer::CorePlayer* player, uint64_t taskId, uint32_t number,
                                 std::unique_ptr<coreplayer::FileStream> file)
    : m_tasks(player->globals()->asyncTasks()), m_player(player), m_taskId(taskId), m_number(number),
      m_file(std::move(file))
{
    m_tasks.holdForPoster();
}

LocalFileReader::~LocalFileReader()
{
    m_tasks.releaseForPoster();
}

void LocalFileReader::start()
{
    std::thread([self = shared_from_this()] { self->run(); }).detach();
}

void LocalFileReader::cancel()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_cancelled = true;
    }
    m_changed.notify_all();
}

void LocalFileReader::taken(size_t bytes)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_queuedBytes -= std::min(bytes, m_queuedBytes);
    }
    m_changed.notify_all();
}

bool LocalFileReader::waitForRoom()
{
    std::unique_lock<std::mutex> hold(m_lock);
    // Tested before the read: with 63 full blocks queued a 64th is read, with 64 (4194304 bytes)
    // the thread sleeps.
    m_changed.wait(hold, [this] { return m_cancelled || m_queuedBytes < kHoldAtBytes; });
    return !m_cancelled;
}

void LocalFileReader::run()
{
    bool failed = false;
    while (waitForRoom()) {
        auto* message = new FileBlockMessage(m_number, m_pool);
        size_t count = 0;
        if (!m_file->read(message->bytes.data(), kBlockBytes, count)) {
            delete message;
            failed = true;
            break;
        }
        if (count == 0) {
            delete message;
            break;
        }
        message->bytes.resize(count);
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            // Counted before posting: if the player took the block first, taken would clamp at
            // zero and this addition would never be subtracted.
            m_queuedBytes += count;
        }
        post(message);
    }
    m_file.reset();
    // A cancelled read also ends here with failed unset and posts a finish; its transfer number
    // tells it from a newer transfer's.
    if (failed) {
        auto* message = new URLStreamProviderMessage(URLStreamProviderMessage::kFailure, m_number);
        message->code = CocoaURLStreamProvider::kFileReadError;
        post(message);
    } else {
        post(new URLStreamProviderMessage(URLStreamProviderMessage::kFinish, m_number));
    }
}

void LocalFileReader::post(URLStreamProviderMessage* message)
{
    if (!m_tasks.postIfAlive(message, m_player, m_taskId))
        message->discard();
}

} // namespace vyr
