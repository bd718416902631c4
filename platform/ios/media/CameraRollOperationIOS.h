#pragma once

// A camera roll request on the device. A save copies the bitmap's pixels
// into a picture, checks that the free memory holds the copy, makes its
// JPEG at full quality and writes it into the photo album, whose answer
// (or a memory warning meanwhile, which the save request listens for)
// decides the result. A browse shows the photo library's picker, one in the
// whole process at a time, and delivers the picked picture (redrawn upright
// for content above API level 55) as bytes a media stream serves. A
// permission question is answered by walking the album.

#include <memory>

#include "platform/ios/media/BrowseImageViewController.h"
#include "player/media/picked/MediaManagerOperation.h"

namespace vyr {

class CameraRollOperationIOS final : public coreplayer::MediaManagerOperation,
                                     private BrowseImageViewController::Listener {
public:
    static constexpr int32_t kErrInsufficientSpace = 3004;
    static constexpr int32_t kErrInvalidBitmapData = 2015;
    static constexpr int32_t kErrFileIO = 2038;
    static constexpr int32_t kErrOneBrowseSession = 2041;
    static constexpr int kJpegQuality = 100;
    // Content above this level gets its picked pictures upright.
    static constexpr int32_t kLastSidewaysLevel = 55;

    CameraRollOperationIOS(coreplayer::CorePlayer& player, coreplayer::CameraRollClient* client);
    ~CameraRollOperationIOS() override;

    void requestPermission() override;
    void save(coreplayer::PlatformBitmap& bitmap) override;
    void browse() override;
    void browseWithOptions(const coreplayer::SRECT& origin, double width, double height) override;

    // Whether a browse of any operation shows or is about to.
    static bool browseSessionOpen();
    BrowseImageViewController* browser() const { return m_browser.get(); }

private:
    class ImageSaveRequest;

    void startBrowse(const BrowseImageViewController::Placement& placement);
    void endBrowse();
    void browserPicked(std::shared_ptr<const host::PlatformImage> image) override;
    void browserCancelled() override;
    void saveCompleted(bool saved);
    static void answerPermission(void* context);

    std::unique_ptr<ImageSaveRequest> m_request;
    std::unique_ptr<BrowseImageViewController> m_browser;
    bool m_holdsSession = false;
    // What the run loop's posted turns and the album's answer find;
    // cleared when this goes.
    std::shared_ptr<CameraRollOperationIOS*> m_self;
};

} // namespace vyr
