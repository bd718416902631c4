#pragma once

// A rectangle of video or 3D content shown under the stage instead of being
// drawn into the display list. The base keeps the plane's viewport on the
// stage, the pan and zoom of the picture and the colour conversion the
// decoder reports; it works out where the plane lies in the window and
// which part of the frame it shows, and tells the plane only when that
// changes.

#include <array>
#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class DecoderFrameSink;
class SBitmapCore;
class VideoPlaneOwner;

class IVideoPlane {
public:
    // What placementFlags answers.
    static constexpr uint32_t kPlaceAsReported = 0x1;  // the owner's stage placement as it is
    static constexpr uint32_t kPlaceClip = 0x2;        // cut to the visible rectangle
    static constexpr uint32_t kPlaceFlip = 0x4;        // rows from the bottom
    static constexpr uint32_t kPlaceUnmapped = 0x10;   // the viewport is in window pixels already
    // A colour-space type: the id 0 to 3, this bit for the full-range form.
    static constexpr int32_t kFullRangeType = 16;
    static constexpr int32_t kNoColorSpace = -1;
    static constexpr int32_t kNoContent = -1;

    // The owner (the view, or whatever makes the plane) outlives it.
    explicit IVideoPlane(VideoPlaneOwner* owner) : m_owner(owner) {}
    virtual ~IVideoPlane() = default;
    IVideoPlane(const IVideoPlane&) = delete;
    IVideoPlane& operator=(const IVideoPlane&) = delete;

    VideoPlaneOwner* owner() const { return m_owner; }
    int32_t frameWidth() const { return m_frameWidth; }
    int32_t frameHeight() const { return m_frameHeight; }

    // Insets of the frame that are not shown.
    void setCropInsets(int32_t left, int32_t top, int32_t right, int32_t bottom);
    const std::array<int32_t, 4>& cropInsets() const { return m_crop; }

    // The decoder's conversion: nine coefficients (or none: zeros), the
    // colour-space type and the luma level of black (16 video range, 0 full
    // range). A type that names no colour space stores none.
    void setColorConversion(const float* coefficients, int32_t type, float blackLevel);
    const std::array<float, 9>& colorCoefficients() const { return m_coefficients; }
    float blackLevel() const { return m_blackLevel; }
    // The colour space a decoder reports: its id, the black level of its
    // range, and the colour space's chroma factors as the coefficients
    // (Cr to red, Cb to blue, Cr to green, Cb to green; the rest 0).
    void setColorSpace(int32_t id, bool fullRange);
    // A media component's colour-space index: the id with the full-range
    // bit; an id that names none of the four converts as BT.601.
    void setColorSpaceIndex(int32_t index);
    // The colour-space id (none: -1); whether the range is full.
    int32_t colorSpaceId() const { return m_colorSpaceId; }
    bool fullRangeColor() const { return m_blackLevel == 0.0f; }
    // The colour-space id (none: -1) and whether the range is full; true.
    bool colorSpace(int32_t* id, bool* fullRange) const;
    // The type of a colour-space index 0 to 7: id index / 2, full range for
    // odd indices; false for any other index.
    static bool colorSpaceCode(int32_t index, int32_t* type);

    // The colour-space index (a type) the plane shows as its index-th; false
    // past the last. The base answers the eight of colorSpaceCode.
    virtual bool colorSpaceAt(int32_t index, int32_t* type) const { return colorSpaceCode(index, type); }
    // 1 for a plane that takes the shown part of the frame and its place in
    // the window from the stage video (setGeometry); 0 for one that works
    // them out itself.
    static constexpr int32_t kGeometryFromStageVideo = 1;
    virtual int32_t mode() const { return 0; }
    virtual void setGeometry(const SRECT& destination, const SRECT& source) {}

    void setPanZoom(double zoomX, double zoomY, double panX, double panY);
    // The plane's rectangle on the stage, in device pixels.
    void setViewport(const SRECT& viewport) { m_viewport = viewport; }
    const SRECT& viewport() const { return m_viewport; }
    // The stage video's own viewport, to the nearest pixel.
    void setPixelViewport(const SRECT& viewport) { m_pixelViewport = viewport; }
    const SRECT& pixelViewport() const { return m_pixelViewport; }
    // Where the plane lies among the stage's planes, 0 the lowest.
    void setZOrder(int32_t index) { m_zOrder = index; }
    int32_t zOrder() const { return m_zOrder; }
    // The part of the frame shown, set directly by planes that work it out
    // themselves.
    void setSourceRect(const SRECT& source) { m_appliedSource = source; }

    // A new content generation re-places the plane at the next update; -1
    // means the plane has nothing to show.
    void setContentGeneration(int32_t generation) { m_contentGeneration = generation; }
    int32_t contentGeneration() const { return m_contentGeneration; }
    // Set when the plane's area changed since the display context last drew
    // it.
    bool changed() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

    // Where the plane lies in the window and the part of the frame it
    // shows; false when it shows nowhere. mapBothCorners maps the far corner
    // of the viewport as well as the near one.
    bool computePlacement(SRECT& destination, SRECT& source, bool mapBothCorners);
    // Placed again; the plane hears of it when forced or when anything of
    // the placement or the content generation changed. Answers visibility.
    bool updatePlacement(bool force, bool mapBothCorners);
    bool visible() const { return m_lastResult; }
    const SRECT& destination() const { return m_appliedDestination; }
    const SRECT& source() const { return m_appliedSource; }
    // The part of the window the stage occupies, as last worked out.
    const SRECT& visibleRect() const { return m_visibleRect; }

    // The picture a plane drawn by the display list shows now; null for a
    // plane the display context draws.
    virtual SBitmapCore* currentBitmap() { return nullptr; }
    // Where decoders that write their own frames put them; null for a plane
    // that takes none.
    virtual DecoderFrameSink* frameSink() { return nullptr; }

    // The stage of stageWidth x stageHeight fitted into the rectangle,
    // keeping its aspect, centred; relative to the rectangle's low corner.
    static SRECT fitStage(const SRECT& into, int32_t stageWidth, int32_t stageHeight);

protected:
    virtual uint32_t placementFlags() = 0;
    virtual void applyPlacement(const SRECT& destination, const SRECT& source, bool visible) = 0;

    void setFrameSize(int32_t width, int32_t height)
    {
        m_frameWidth = width;
        m_frameHeight = height;
    }

private:
    // The owner's stage placement, adjusted unless the plane takes it as it is.
    void placeInWindow(uint32_t flags, SPOINT& origin, SRECT& visible);
    // The viewport from stage to window pixels for a full-screen stage drawn
    // in software.
    void mapToWindow(uint32_t flags, const SRECT& visible, bool mapBothCorners, SRECT& destination);
    SRECT zoomedSource() const;

    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    std::array<int32_t, 4> m_crop{};
    bool m_lastResult = false;
    SRECT m_appliedSource{0, 0, 0, 0};
    SRECT m_pixelViewport{0, 0, 0, 0};
    SRECT m_appliedDestination{0, 0, 0, 0};
    std::array<float, 9> m_coefficients{};
    int32_t m_colorSpaceId = kNoColorSpace;
    float m_blackLevel = 0;
    SRECT m_viewport{0, 0, 0, 0};
    SRECT m_visibleRect{0, 0, 0, 0};
    float m_zoomX = 1.0f;
    float m_zoomY = 1.0f;
    float m_panX = 0;
    float m_panY = 0;
    int32_t m_zOrder = 0;
    int32_t m_contentGeneration = 0;
    int32_t m_appliedGeneration = -1;
    bool m_changed = false;
    VideoPlaneOwner* m_owner;
};

} // namespace coreplayer
