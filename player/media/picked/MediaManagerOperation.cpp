/*
 * Carries results to the client as messages: a post method wraps the values in a result object,
 * whose deliver later calls the client and then end. Both end and the destructor clear the client
 * pointer as they report the end, so the client hears of it at most once.
 */
#include "player/media/picked/MediaManagerOperation.h"

#include <utility>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/media/picked/MediaBufferSource.h"

namespace coreplayer {

class MediaManagerOperation::SaveResult final : public NetworkASyncMessageImpl {
public:
    explicit SaveResult(int32_t errorId) : m_errorId(errorId) {}
    void deliver(PlayerAsyncTask& task) override
    {
        // The cast relies on these messages being posted only by this class, through its own post
        // methods.
        auto& operation = static_cast<MediaManagerOperation&>(task);
        // The client may have been forgotten between posting and delivery; the operation must
        // still end.
        if (operation.m_client)
            operation.m_client->cameraRollSaved(m_errorId);
        operation.end();
    }

private:
    int32_t m_errorId;
};

class MediaManagerOperation::BrowseResult final : public NetworkASyncMessageImpl {
public:
    BrowseResult(bool selected, int32_t errorId, std::string uri, std::string mediaType, std::string relativePath)
        : m_selected(selected), m_errorId(errorId), m_uri(std::move(uri)), m_mediaType(std::move(mediaType)),
          m_relativePath(std::move(relativePath))
    {
    }
    void deliver(PlayerAsyncTask& task) override
    {
        auto& operation = static_cast<MediaManagerOperation&>(task);
        if (operation.m_client)
            operation.m_client->cameraRollBrowsed(m_selected, m_errorId, m_uri, m_mediaType, m_relativePath);
        operation.end();
    }

private:
    bool m_selected;
    int32_t m_errorId;
    std::string m_uri;
    std::string m_mediaType;
    std::string m_relativePath;
};

class MediaManagerOperation::MediaResult final : public NetworkASyncMessageImpl {
public:
    MediaResult(std::unique_ptr<MediaBufferSource> media, std::string mediaType)
        : m_media(std::move(media)), m_mediaType(std::move(mediaType))
    {
    }
    void deliver(PlayerAsyncTask& task) override
    {
        auto& operation = static_cast<MediaManagerOperation&>(task);
        if (operation.m_client)
            operation.m_client->cameraRollPicked(std::move(m_media), m_mediaType);
        operation.end();
    }

private:
    std::unique_ptr<MediaBufferSource> m_media;
    std::string m_mediaType;
};

MediaManagerOperation::MediaManagerOperation(CorePlayer& player, CameraRollClient* client)
    : PlayerAsyncTask(player.globals()->asyncTasks(), &player), m_player(player), m_client(client)
{
}

MediaManagerOperation::~MediaManagerOperation()
{
    // By now any derived part is already destroyed, so the client may use the reference to
    // recognise the operation but not to reach platform state.
    if (CameraRollClient* client = std::exchange(m_client, nullptr))
        client->cameraRollOperationEnded(*this);
}

void MediaManagerOperation::save(PlatformBitmap&)
{
    postSaveResult(kErrSequence);
    // Does not finish the task alone: isFinished also needs the base task's agreement, so the
    // posted result still has its turn.
    markFinished();
}

void MediaManagerOperation::browse()
{
    postBrowseResult(false, kErrSequence);
    markFinished();
}

void MediaManagerOperation::browseWithOptions(const SRECT&, double, double)
{
    // Drops the placement and calls the virtual browse, so a subclass that overrides only browse
    // is served here too.
    browse();
}

void MediaManagerOperation::postSaveResult(int32_t errorId)
{
    post(new SaveResult(errorId));
}

void MediaManagerOperation::postBrowseResult(bool selected, int32_t errorId, std::string uri, std::string mediaType,
                                             std::string relativePath)
{
    post(new BrowseResult(selected, errorId, std::move(uri), std::move(mediaType), std::move(relativePath)));
}

void MediaManagerOperation::postMediaResult(std::unique_ptr<MediaBufferSource> media, std::string mediaType)
{
    post(new MediaResult(std::move(media), std::move(mediaType)));
}

void MediaManagerOperation::tellPermission(bool granted)
{
    // Calls the client directly instead of posting, so a cancelled task must be checked here; it
    // still ends, without an answer.
    if (m_client && !cancelled())
        m_client->cameraRollPermission(granted);
    end();
}

void MediaManagerOperation::end()
{
    if (!cancelled())
        cancel();
    // Emptied before the call, so a client that reenters or destroys the operation from its
    // callback is not told twice.
    if (CameraRollClient* client = std::exchange(m_client, nullptr))
        client->cameraRollOperationEnded(*this);
}

} // namespace coreplayer
