#include "platform/ios/GLRendererTextureRenderer.h"

#include "platform/ios/GLRenderTextureBitmap.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GpuDrawState.h"
#include "player/gpu/renderer/RenderLayer.h"

namespace vyr {

namespace {

// A render texture that is not a layer itself, drawn into as one for the
// length of a fill or a scroll.
class BitmapDrawLayer final : public coreplayer::RenderLayer {
public:
    explicit BitmapDrawLayer(GLRenderTextureBitmap& bitmap) : m_bitmap(bitmap) {}

    bool attach(int32_t kind) override
    {
        m_bitmap.setSampleKind(kind);
        resetClips();
        return true;
    }
    bool bind() override { return m_bitmap.bindAsLayer(activeClip()); }
    bool finish() override
    {
        m_bitmap.finishAsLayer(activeClip());
        return true;
    }
    int32_t width() const override { return m_bitmap.width(); }
    int32_t height() const override { return m_bitmap.height(); }

private:
    GLRenderTextureBitmap& m_bitmap;
};

} // namespace

void GLRendererTextureRenderer::fillRect(GLRenderTextureBitmap& bitmap, const coreplayer::SRECT& rect,
                                         uint32_t colour)
{
    drawOn(bitmap, [&] { return m_renderer.fillRect(rect, colour); });
}

void GLRendererTextureRenderer::clear(GLRenderTextureBitmap& bitmap, uint32_t colour)
{
    drawOn(bitmap, [&] {
        m_renderer.clear(colour, nullptr);
        return true;
    });
}

bool GLRendererTextureRenderer::drawTexture(GLRenderTextureBitmap& bitmap, const coreplayer::SRECT& destination,
                                            coreplayer::GPUTextureSource& texture, int32_t translateX,
                                            int32_t translateY)
{
    const float s = float(m_renderer.superSampling());
    coreplayer::GpuBitmapFill fill;
    fill.bitmap = &texture;
    // GL's first texture row is the bitmap's last.
    const float matrix[6] = {s, 0, 0, -s, float(translateX) * s, float(translateY) * s};
    fill.setFloatMatrix(matrix);
    // The rectangle drawn is the destination, which a scissor would only
    // repeat.
    return drawOn(bitmap, [&] {
        const coreplayer::GpuDrawState plain;
        if (!m_renderer.prepareFill(plain, nullptr, 0, &fill, nullptr, coreplayer::kBlendNone, nullptr))
            return false;
        return m_renderer.drawRect(float(destination.xmin) * s, float(destination.ymin) * s,
                                   float(destination.xmax) * s, float(destination.ymax) * s);
    });
}

template <typename Draw>
bool GLRendererTextureRenderer::drawOn(GLRenderTextureBitmap& bitmap, const Draw& draw)
{
    m_renderer.makeCurrent();
    coreplayer::GLRendererHost& host = m_renderer.host();
    host.lockGpu(coreplayer::GLRenderer::kLockFrame);
    BitmapDrawLayer wrapped(bitmap);
    coreplayer::RenderLayer* own = bitmap.renderLayer();
    coreplayer::RenderLayer& layer = own ? *own : wrapped;
    // Pushed again, the layer would lose the clips of the frame drawing on it.
    const bool drawn = m_renderer.layers().currentLayer() == &layer ? draw() : drawOnPushed(layer, draw);
    host.unlockGpu();
    return drawn;
}

template <typename Draw>
bool GLRendererTextureRenderer::drawOnPushed(coreplayer::RenderLayer& layer, const Draw& draw)
{
    coreplayer::LayerStateMachine& layers = m_renderer.layers();
    if (!layer.attach(GLRenderTextureBitmap::kPlainTarget) || !layers.pushLayer(layer))
        return false;
    const bool drawn = draw();
    layers.performPendingClears();
    // The target resolves before the layer below is bound again.
    layer.finish();
    layers.popLayer();
    return drawn;
}

} // namespace vyr
