#pragma once

// The direct render mode's display context: the software renderer paints
// the display list into a back buffer in memory, whose painted rows are
// uploaded into its texture, and each present draws the texture onto the
// screen with the blit programs: the whole stage when it is scaled or
// letterboxed or the drawable keeps nothing, else only the frame's dirty
// rectangles over what the drawable kept.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ios/GLDisplayContext.h"

namespace vyr {

class GLBackBufferBitmap;

class GLDirectDisplayContext final : public GLDisplayContext {
public:
    // Render target, uploaded at unlock, borrowed pixels.
    static constexpr uint32_t kBackBufferFlags = 0x4840;
    static constexpr uint32_t kVideoPlaneTexture = 0x1000;

    // What a present asks of the view it shows.
    class FrameSource {
    public:
        // The view's display list's dirty rectangles of the frame presented.
        virtual std::vector<coreplayer::SRECT> dirtyRects() = 0;
        // Where the stage's content lies in a full-screen view with a fixed
        // content size; xmin kEmptyRectMarker otherwise.
        virtual coreplayer::SRECT fullScreenContent() = 0;

    protected:
        ~FrameSource() = default;
    };

    // source (not owned, outlives the context) may be null: no dirty
    // rectangles, never full screen.
    GLDirectDisplayContext(GLDisplayHost& host, std::unique_ptr<GLDisplayPlatform> platform, int32_t width,
                           int32_t height, FrameSource* source);
    ~GLDirectDisplayContext() override;

    int32_t engineKind() const override { return 1; }
    int32_t displayState() const override { return 3; }
    coreplayer::PlatformBitmap* screenBitmap() override;
    GLBackBufferBitmap* backBuffer() const { return m_backBuffer.get(); }
    bool setUp() override;
    bool retainsContents() override { return true; }
    std::unique_ptr<coreplayer::PlatformBitmap> createPlatformBitmap(int32_t width, int32_t height, uint32_t format,
                                                                     uint32_t flags) override;
    // The context is made current first: its textures are made at once.
    coreplayer::VideoSurface* createVideoTexture(int32_t width, int32_t height, uint32_t flags) override;
    bool resize(const coreplayer::SRECT& size, const coreplayer::SRECT& pixelSize) override;
    bool resizeDirect(int32_t width, int32_t height);

protected:
    void beforeSwap() override;
    void drawBeforeSwap() override;
    int32_t bitmapWidth() override;
    int32_t bitmapHeight() override;
    bool viewIsFullScreen() override;
    void viewPixelSize(int32_t* width, int32_t* height) override;
    coreplayer::SRECT fullScreenContentRect() override;

private:
    // The blits of the frame being presented: the whole stage into its
    // place, or the dirty parts of it (none when no dirty rectangle lies in
    // the stage) onto a drawable that kept the rest.
    struct FrameBlits {
        coreplayer::SRECT stage;
        coreplayer::SRECT drawable;
        bool wholeStage = true;
        std::vector<coreplayer::SRECT> parts;
    };

    std::unique_ptr<GLBackBufferBitmap> makeBackBuffer(int32_t width, int32_t height, uint32_t flags);
    FrameBlits planFrameBlits();
    void presentBackBuffer();
    void blitBackBuffer(bool blend, const float projection[4], const coreplayer::SRECT& source,
                        const coreplayer::SRECT& destination);
    int32_t blitProgramType() const;

    std::unique_ptr<GLBackBufferBitmap> m_backBuffer;
    FrameSource* m_source;
    // Video planes lie below the stage this frame: the stage blends over them.
    bool m_planesDrawn = false;
    FrameBlits m_frameBlits;
};

} // namespace vyr
