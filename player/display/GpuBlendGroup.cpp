#include "player/display/GpuBlendGroup.h"

#include "player/display/DevicePixels.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/gpu/GpuDrawing.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {

namespace {

constexpr uint8_t kBlendNormal = 1;
constexpr uint8_t kBlendLayer = 2;
constexpr uint8_t kBlendAlpha = 11;
constexpr uint8_t kBlendShader = 15;

} // namespace

bool GpuBlendGroup::formsGroup(const SObject& child, uint8_t mode)
{
    return child.firstChild() && mode > kBlendNormal && mode < kBlendShader && mode != kBlendAlpha;
}

bool GpuBlendGroup::open(GpuDrawing& gpu, const SObject& child, const RenderTransform& parentTransform,
                         RenderTransform& transform, const RasterContext& context, bool scale9)
{
    SRECT clip = kUnlimitedPixels;
    SRECT device;
    // A scale-9 grid moves the content away from its bounds, and a cached
    // node's bounds are its cache's: the layer then takes the whole target.
    if (!scale9 && child.deviceBounds(parentTransform, device)) {
        if (!context.intersectsClip(device))
            return false;
        clip = devicePixels(device, context.factor());
        // A hairline straddles the outline it follows by half a pixel.
        SRECT::outset(clip, 1);
    }
    if (!gpu.beginLayer(clip))
        return false;
    m_gpu = &gpu;
    BlendStack::Entry& entry = transform.blendStack.top();
    m_mode = entry.mode;
    entry.mode = kBlendLayer;
    entry.layer = uint16_t(gpu.layerDepth());
    m_transform = transform.colorTransform;
    transform.colorTransform = ColorTransform();
    return true;
}

void GpuBlendGroup::close()
{
    if (!m_gpu)
        return;
    m_gpu->endLayer(m_mode, m_transform.flags ? &m_transform : nullptr);
    m_gpu = nullptr;
}

} // namespace coreplayer
