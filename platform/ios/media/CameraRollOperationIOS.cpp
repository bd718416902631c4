/*
 * Runs one camera roll request and posts its result to the client. A save locks the bitmap, checks
 * memory, encodes and hands the JPEG to the album, whose later answer arrives in saveCompleted. A
 * browse claims the process-wide browseIsOpen flag, shows the picker and ends in browserPicked or
 * browserCancelled, both of which release the claim through endBrowse. Answers that come later
 * reach the operation through the shared token m_self, which the destructor sets to null. Results
 * are posted before markFinished, except for the permission answer, which follows it.
 */
#include "platform/ios/media/CameraRollOperationIOS.h"

#include <cstring>
#include <utility>
#include <vector>

#include "host/foundation/NotificationCenter.h"
#include "host/mach/MemoryStatistics.h"
#include "host/runloop/RunLoop.h"
#include "host/uikit/Application.h"
#include "host/uikit/ImageOrientation.h"
#include "host/uikit/PhotoAlbum.h"
#include "host/uikit/PlatformImage.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/media/picked/MediaBuffer.h"
#include "player/render/surface/PlatformBitmap.h"

namespace vyr {

namespace {

// Set from a browse until its pick, cancel or failure.
bool browseIsOpen = false;

using Token = std::shared_ptr<CameraRollOperationIOS*>;

// The bitmap's pixels as the picture the album gets: the rows of its
// 32-bit premultiplied words, alpha first.
std::shared_ptr<const host::PlatformImage> pictureOf(const coreplayer::PlatformBitmap& bitmap)
{
    const int32_t width = bitmap.width();
    const int32_t height = bitmap.height();
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    const uint8_t* bits = bitmap.getBits();
    // Rows are copied one at a time because the bitmap's row stride may be larger than width times
    // 4, while the picture's rows are packed.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(width), bits + size_t(y) * size_t(bitmap.getRowBytes()),
                    size_t(width) * sizeof(uint32_t));
    return std::make_shared<host::PlatformImage>(width, height, host::PlatformImage::AlphaKind::kPremultipliedFirst,
                                                 std::move(pixels));
}

} // namespace

// One save's listener for the system's memory warnings, from the save until
// the album answered.
class CameraRollOperationIOS::ImageSaveRequest {
public:
    ImageSaveRequest()
    {
        m_observer = host::NotificationCenter::current().addObserver(host::Application::kDidReceiveMemoryWarning,
                                                                     &ImageSaveRequest::warned, this);
    }
    ~ImageSaveRequest() { host::NotificationCenter::current().removeObserver(m_observer); }
    // The observer is registered with this object's address and removed once by its destructor, so
    // a copy would remove it a second time.
    ImageSaveRequest(const ImageSaveRequest&) = delete;
    ImageSaveRequest& operator=(const ImageSaveRequest&) = delete;

    bool memoryWarningReceived() const { return m_warned; }

private:
    static void warned(void* context, const void*) { static_cast<ImageSaveRequest*>(context)->m_warned = true; }

    int32_t m_observer = 0;
    bool m_warned = false;
};

CameraRollOperationIOS::CameraRollOperationIOS(coreplayer::CorePlayer& player, coreplayer::CameraRollClient* client)
    : MediaManagerOperation(player, client), m_self(std::make_shared<CameraRollOperationIOS*>(this))
{
}

CameraRollOperationIOS::~CameraRollOperationIOS()
{
    *m_self = nullptr;
    m_browser.reset();
    // Only the operation that claimed the session gives it back; one refused because another
    // browse was open must not clear that browse's flag.
    if (m_holdsSession)
        browseIsOpen = false;
}

bool CameraRollOperationIOS::browseSessionOpen()
{
    return browseIsOpen;
}

// ---- Saving -------------------------------------------------------------------------------

void CameraRollOperationIOS::save(coreplayer::PlatformBitmap& bitmap)
{
    // A bitmap that cannot be locked ends the operation without posting a save result.
    if (!bitmap.lock(nullptr)) {
        markFinished();
        end();
        return;
    }
    // Unlocks on every return below. The album's answer may come after that, which is fine because
    // the JPEG is a copy of its own.
    struct Unlock {
        coreplayer::PlatformBitmap& bitmap;
        ~Unlock() { bitmap.unlock(true); }
    } unlock{bitmap};

    uint64_t pages = 0;
    uint64_t pageSize = 0;
    // Counted in 64 bits and by stride: 768 rows of 4096 bytes need 3145728 bytes, so with pages
    // of 16384 bytes 191 free pages are refused and 192 pass.
    const uint64_t needed = uint64_t(bitmap.height()) * uint64_t(bitmap.getRowBytes());
    if (!bitmap.getBits() || !host::MemoryStatistics::current().freePages(pages, pageSize) ||
        pages * pageSize < needed) {
        postSaveResult(kErrInsufficientSpace);
        markFinished();
        return;
    }
    // Listening starts before the copy and the encoding, so a warning delivered during either is
    // seen by the check below.
    m_request = std::make_unique<ImageSaveRequest>();
    std::shared_ptr<const host::PlatformImage> picture = pictureOf(bitmap);
    std::vector<uint8_t> jpeg = coreplayer::MediaBuffer::jpegOf(*picture, kJpegQuality);
    // A failed encoding is reported as invalid data even when a warning came too.
    if (jpeg.empty() || m_request->memoryWarningReceived()) {
        postSaveResult(jpeg.empty() ? kErrInvalidBitmapData : kErrInsufficientSpace);
        m_request.reset();
        markFinished();
        return;
    }
    // The callback holds the token weakly and not the operation, which may be gone when the album
    // answers; the answer is then dropped.
    std::weak_ptr<CameraRollOperationIOS*> self = m_self;
    host::PhotoAlbum::saveJpeg(std::move(jpeg), [self](bool saved) {
        if (const Token token = self.lock(); token && *token)
            (*token)->saveCompleted(saved);
    });
}

void CameraRollOperationIOS::saveCompleted(bool saved)
{
    // Read before the request is released, since the flag lives in it. A warning outweighs the
    // album's answer, so even a picture that was saved is reported as out of space.
    const bool warned = m_request && m_request->memoryWarningReceived();
    m_request.reset();
    postSaveResult(warned ? kErrInsufficientSpace : saved ? 0 : kErrFileIO);
    markFinished();
}

// ---- Browsing -----------------------------------------------------------------------------

void CameraRollOperationIOS::browse()
{
    startBrowse({});
}

void CameraRollOperationIOS::browseWithOptions(const coreplayer::SRECT& origin, double width, double height)
{
    BrowseImageViewController::Placement placement;
    placement.customised = true;
    placement.width = width;
    placement.height = height;
    // The corners become a position and a size: xmin 20 and xmax 120 give x 20 and width 100.
    placement.origin = host::ViewRect{double(origin.xmin), double(origin.ymin), double(origin.xmax - origin.xmin),
                                      double(origin.ymax - origin.ymin)};
    startBrowse(placement);
}

void CameraRollOperationIOS::startBrowse(const BrowseImageViewController::Placement& placement)
{
    // A refused browse leaves m_holdsSession false, so neither the flag nor the other operation's
    // picker is touched.
    if (browseIsOpen) {
        postBrowseResult(false, kErrOneBrowseSession);
        markFinished();
        return;
    }
    // Claimed before the picker is shown, because a failed show goes straight through
    // browserCancelled to endBrowse, which releases the claim.
    browseIsOpen = true;
    m_holdsSession = true;
    m_browser = std::make_unique<BrowseImageViewController>(static_cast<BrowseImageViewController::Listener&>(*this),
                                                            placement);
    // No window to show on: the user could only have cancelled.
    if (!m_browser->show())
        browserCancelled();
}

void CameraRollOperationIOS::endBrowse()
{
    // The browser is destroyed here, so it no longer exists when browserPicked or browserCancelled
    // returns.
    m_browser.reset();
    browseIsOpen = false;
    m_holdsSession = false;
    markFinished();
}

void CameraRollOperationIOS::browserPicked(std::shared_ptr<const host::PlatformImage> image)
{
    // A null image skips the rotation and is answered below just like a cancel, with code 0.
    if (image && player().versions().swfVersionLimit > kLastSidewaysLevel)
        image = host::imageRotatedToOrientation(image, image->orientation());
    if (image)
        postMediaResult(std::make_unique<coreplayer::MediaBuffer>(std::move(image)), "image");
    else
        postBrowseResult(false, 0);
    endBrowse();
}

void CameraRollOperationIOS::browserCancelled()
{
    postBrowseResult(false, 0);
    endBrowse();
}

// ---- Permission ---------------------------------------------------------------------------

void CameraRollOperationIOS::requestPermission()
{
    // The run loop carries a bare pointer, so the token is copied to the heap. That copy keeps the
    // token alive after the operation has gone, and answerPermission then reads a null instead of
    // freed memory.
    host::RunLoop::main().post(&CameraRollOperationIOS::answerPermission, new Token(m_self));
}

void CameraRollOperationIOS::answerPermission(void* context)
{
    // Takes back ownership of the posted copy, so it is freed on the early return as well.
    const std::unique_ptr<Token> token(static_cast<Token*>(context));
    CameraRollOperationIOS* operation = **token;
    if (!operation)
        return;
    std::vector<std::string> pictures;
    // The names collected are not used; only whether the walk succeeded matters.
    const bool granted = host::PhotoAlbum::enumerate(pictures);
    // Finished comes before the answer, so nothing here touches the operation once tellPermission
    // has run.
    operation->markFinished();
    auto tell = [operation, granted] { operation->tellPermission(granted); };
    coreplayer::PlayerEntryGuard::run(operation->player(), tell);
}

} // namespace vyr
