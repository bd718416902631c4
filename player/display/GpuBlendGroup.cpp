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
// Mask levels the stencil holds; a level past them masks nothing.
constexpr int32_t kStencilLevels = 7;

bool fullyTransparent(const ColorTransform& t)
{
    return t.alpha.multiplier == 0 && t.alpha.offset == 0;
}

} // namespace

bool GpuBlendGroup::formsGroup(const SObject& child, uint8_t mode, const GpuDrawing& gpu, bool scale9)
{
    if (!child.firstChild() || mode <= kBlendNormal || mode >= kBlendShader)
        return false;
    return mode != kBlendAlpha || (!scale9 && gpu.maskDepth() < kStencilLevels);
}

bool GpuBlendGroup::open(GpuDrawing& gpu, SObject& child, const RenderTransform& parentTransform,
                         RenderTransform& transform, RasterContext& context, bool scale9)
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
    BlendStack::Entry& entry = transform.blendStack.top();
    if (entry.mode == kBlendAlpha)
        markCoverage(gpu, child, parentTransform, context, clip);
    if (!gpu.beginLayer(clip))
        return false;
    m_gpu = &gpu;
    m_mode = entry.mode;
    entry.mode = kBlendLayer;
    entry.layer = uint16_t(gpu.layerDepth());
    m_transform = transform.colorTransform;
    transform.colorTransform = ColorTransform();
    return true;
}

void GpuBlendGroup::markCoverage(GpuDrawing& gpu, SObject& child, const RenderTransform& parentTransform,
                                 RasterContext& context, const SRECT& clip)
{
    // The group's colour transform goes to its layer: its content starts
    // from none, as the update draws it.
    RenderTransform transform = parentTransform;
    transform.colorTransform = ColorTransform();
    transform.concat(child.matrix(), nullptr);
    gpu.setMaskMode(true, 1, 0);
    gpu.beginMaskLevel(clip);
    drawCoverage(child, transform, context);
    gpu.closeMaskLevel();
    gpu.setMaskMode(false, 0, 0);
}

void GpuBlendGroup::drawCoverage(SObject& node, const RenderTransform& transform, RasterContext& context)
{
    // What the update leaves undrawn covers nothing.
    if (!fullyTransparent(transform.colorTransform))
        node.buildObjectDisplay(&context, transform, nullptr, false, true);
    for (SObject* child = node.firstChild(); child; child = child->nextSibling()) {
        if (!(child->flags() & SObject::kVisible) || (child->flags() & SObject::kIsMask))
            continue;
        RenderTransform childTransform = transform;
        childTransform.concat(child->matrix(), &child->aux().colorTransform);
        drawCoverage(*child, childTransform, context);
    }
}

void GpuBlendGroup::close()
{
    if (!m_gpu)
        return;
    m_gpu->endLayer(m_mode, m_transform.flags ? &m_transform : nullptr);
    m_gpu = nullptr;
}

} // namespace coreplayer
