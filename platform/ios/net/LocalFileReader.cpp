#include "platform/ios/net/LocalFileReader.h"

#include <thread>

#include "platform/ios/net/CocoaURLStreamProvider.h"
#include "platform/ios/net/URLStreamProviderMessage.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/storage/FileStream.h"

namespace vyr {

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
    m_changed.wait(hold, [this] { return m_cancelled || m_queuedBytes < kHoldAtBytes; });
    return !m_cancelled;
}

void LocalFileReader::run()
{
    bool failed = false;
    while (waitForRoom()) {
        auto* message = new URLStreamProviderMessage(URLStreamProviderMessage::kData, m_number);
        message->bytes.resize(kBlockBytes);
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
            m_queuedBytes += count;
        }
        post(message);
    }
    m_file.reset();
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
