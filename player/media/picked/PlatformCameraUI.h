#pragma once

// The platform's camera screen as a script CameraUI reaches it: it takes a
// picture or records a video, and tells its owner, on the main thread and
// inside the player's entry guard, what came of it. One picker at a time
// shows in the whole process.

#include <cstdint>
#include <memory>
#include <string>

namespace coreplayer {

class MediaBufferSource;

// What a camera screen tells the script object it serves.
class CameraUIOwner {
public:
    // The error kinds and the texts and ids their events carry.
    enum ErrorKind : int32_t { kBusy = 1, kIOError = 2, kUnavailable = 3 };

    // A photo: the bytes of its picture.
    virtual void cameraUIPhoto(std::unique_ptr<MediaBufferSource> picture) = 0;
    // A video: the file the camera wrote.
    virtual void cameraUIVideo(const std::string& uri, const std::string& relativePath) = 0;
    virtual void cameraUIError(ErrorKind kind) = 0;
    virtual void cameraUICancelled() = 0;
    // The launch is over; one turn of the run loop after its outcome.
    virtual void cameraUIFinished() = 0;

protected:
    ~CameraUIOwner() = default;
};

class PlatformCameraUI {
public:
    virtual ~PlatformCameraUI() = default;

    // "image" takes a picture, "video" records one; other kinds show
    // nothing. Told of the outcome through the owner; false when nothing was
    // launched (the outcome, an error, was told already or nothing shows).
    virtual bool launch(const std::string& mediaType) = 0;
    // False on the first tablet model, which has no camera.
    virtual bool isSupported() = 0;
};

} // namespace coreplayer
