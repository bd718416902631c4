#pragma once

// One request of a script CameraRoll: a save into the photo album, a browse
// of the photo library or a permission question. The platform does the
// work on the main thread and hands each result back as a message of this
// task, which the player thread delivers to the client and which then ends
// the task; the permission answer arrives on the main queue inside the
// player's entry guard instead. The task is deleted once its result ran
// and the platform is done with it. This base class does no work: a save
// or browse is answered with error 2037 and a permission question with
// nothing, which is what a platform without a photo library gives.

#include <cstdint>
#include <memory>
#include <string>

#include "player/core/player/PlayerAsyncTask.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class CorePlayer;
class MediaBufferSource;
class MediaManagerOperation;
class PlatformBitmap;

// What the operation reports to, on the player thread.
class CameraRollClient {
public:
    // 0 when saved, else the error id.
    virtual void cameraRollSaved(int32_t errorId) = 0;
    // An error id (not 0), or a cancel (not selected), or a picked item
    // known by its URI.
    virtual void cameraRollBrowsed(bool selected, int32_t errorId, const std::string& uri,
                                   const std::string& mediaType, const std::string& relativePath) = 0;
    // A picked item whose bytes the source serves.
    virtual void cameraRollPicked(std::unique_ptr<MediaBufferSource> media, const std::string& mediaType) = 0;
    virtual void cameraRollPermission(bool granted) = 0;
    // Nothing more comes from the operation: its result ran, or it went.
    virtual void cameraRollOperationEnded(MediaManagerOperation& operation) = 0;

protected:
    ~CameraRollClient() = default;
};

class MediaManagerOperation : public PlayerAsyncTask {
public:
    static constexpr int32_t kErrSequence = 2037;

    MediaManagerOperation(CorePlayer& player, CameraRollClient* client);
    // A client whose result never ran hears that the operation went.
    ~MediaManagerOperation() override;

    virtual void requestPermission() { markFinished(); }
    virtual void save(PlatformBitmap& bitmap);
    virtual void browse();
    // A browse whose picker is placed on a tablet: the origin in stage
    // points, the popover's width and height.
    virtual void browseWithOptions(const SRECT& origin, double width, double height);

    // The client goes first: nothing more is told.
    void forgetClient() { m_client = nullptr; }

    bool isFinished() const override { return PlayerAsyncTask::isFinished() && m_platformDone; }
    CorePlayer& player() const { return m_player; }

protected:
    // The platform side is done with the operation.
    void markFinished() { m_platformDone = true; }

    // Results for the player thread.
    void postSaveResult(int32_t errorId);
    void postBrowseResult(bool selected, int32_t errorId, std::string uri = {}, std::string mediaType = {},
                          std::string relativePath = {});
    void postMediaResult(std::unique_ptr<MediaBufferSource> media, std::string mediaType);
    // On the player thread, inside its entry guard.
    void tellPermission(bool granted);
    // No result will come: the task ends without one.
    void end();

private:
    class SaveResult;
    class BrowseResult;
    class MediaResult;

    CorePlayer& m_player;
    CameraRollClient* m_client;
    bool m_platformDone = false;
};

} // namespace coreplayer
