// The render update: the walk over a surface's nodes that builds each node
// meeting a dirty rectangle and hands its drawing to the renderer, inside
// the blend layers, masks and clip brackets of its ancestors. In software a
// node whose bitmap cache is active is drawn from it (SObjectCache.cpp);
// with the GPU caches draw their nodes uncached.

#include <new>
#include <type_traits>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/CacheSurface.h"
#include "player/display/ColorTransformOps.h"
#include "player/display/DisplayList.h"
#include "player/display/GpuBlendGroup.h"
#include "player/display/PlatformCompositor.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTelemetry.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/Scale9Mapping.h"
#include "player/display/TextLineDrawing.h"
#include "player/gpu/GpuDrawing.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "vm/core/Sampler.h"

namespace coreplayer {

namespace {

constexpr uint8_t kBlendNormal = 1;
constexpr uint8_t kBlendLayer = 2;
constexpr uint8_t kBlendAlpha = 11;
constexpr uint8_t kBlendErase = 12;
constexpr uint8_t kBlendShader = 15;
// The raster context numbers its registrations in the high half.
constexpr int32_t kLayerShift = 16;
constexpr int32_t kOrderMask = 0xffff;

// The surface a caching node's children draw into, while it has one.
const CacheSurface* ownCacheSurface(const SObject& node)
{
    const RenderTarget* cache = node.aux().cacheTarget;
    return node.needsBitmapCache() && cache ? cache->cacheSurface() : nullptr;
}

// The GPU draws nothing into an alpha or erase layer unless it sits inside
// a layer blend: there is no layer for it to act on.
bool outsideAnyLayer(const BlendStack& stack)
{
    if (stack.empty())
        return false;
    const uint8_t mode = stack.top().mode;
    if (mode != kBlendAlpha && mode != kBlendErase)
        return false;
    return stack.count == 1 || stack.entries[stack.count - 2].mode != kBlendLayer;
}

bool fullyTransparent(const ColorTransform& t)
{
    return t.alpha.multiplier == 0 && t.alpha.offset == 0;
}

// Room for a child's scale-9 mapping, made only when a grid applies: the
// render update visits every node and most have none.
union MappingSlot {
    MappingSlot() {}
    Scale9Mapping mapping;
};
static_assert(std::is_trivially_destructible_v<Scale9Mapping>);

// Fills keep their order within the node in the low half of their key; the
// context adds the registration's number above it each time.
void resetLayerKeys(RColor* fills)
{
    for (RColor* fill = fills; fill; fill = fill->nextInList())
        fill->setDepthKey(fill->depthKey() & kOrderMask);
}

} // namespace

RenderTelemetry* SObject::regionTelemetry() const
{
    const DisplayList* list = getTargetDisplayList();
    RenderTelemetry* telemetry = list ? list->telemetry() : nullptr;
    return telemetry && telemetry->tracksRegions() ? telemetry : nullptr;
}

void SObject::reportRegion(RenderTelemetry& telemetry, const char* name, int32_t factor, uint64_t startTime)
{
    telemetry.reportObjectRegion(name, *this, m_bounds, factor, startTime, false);
}

void SObject::update(RasterContext& context, RenderTransform& transform, RColor* clipColor, const Scale9Mapping* scale9,
                     bool cachePass)
{
    RenderTelemetry* telemetry = regionTelemetry();
    const uint64_t startTime = telemetry ? telemetry->clock() : 0;
    bool scale9Update = false;
    const bool visible = meetsDirtyRect(context, scale9, scale9Update);
    GpuDrawing* gpu = gpuDrawing();
    if (gpu && outsideAnyLayer(transform.blendStack))
        return;
    const bool maskedInCache = !cachePass && cachedMask() != nullptr;
    if (BitmapCacheTarget* cache = gpu && !cachePass ? activeBitmapCache() : nullptr) {
        if (drawCachedWithGpu(*gpu, *cache, context, transform, clipColor))
            return;
        // Drawn uncached after all: the mask clips by its geometry.
        if (SObject* mask = maskedInCache ? getActiveMask() : nullptr)
            applyMask(context, mask, clipColor, nullptr);
    }
    BitmapCacheTarget* bitmapCache = gpu || cachePass ? nullptr : ownBitmapCache();
    if (bitmapCache && bitmapCache->cacheActive() && needsBitmapCache()) {
        if (drawCached(*bitmapCache, context, transform, clipColor))
            return;
        if (SObject* mask = maskedInCache ? getActiveMask() : nullptr)
            applyMask(context, mask, clipColor, nullptr);
    } else if (bitmapCache && needsBitmapCache()) {
        drawWithoutSurface(*bitmapCache, context, transform, clipColor);
    }
    bool drawn = false;
    if (visible && !cachePass) {
        drawn = drawVisible(context, transform, clipColor, scale9);
        if (m_player->life().aborting)
            return;
    } else if (!cachePass && m_firstChild && !transform.blendStack.empty() && !gpu) {
        // An invisible layer keeps its number, so that the layers after it
        // are numbered alike whatever is visible.
        transform.blendStack.top().layer = uint16_t(context.depthCounter() >> kLayerShift);
        context.addEdges(nullptr, nullptr, nullptr, nullptr);
    }
    updateChildren(context, transform, clipColor, scale9, cachePass);
    const CacheSurface* cache = ownCacheSurface(*this);
    if (telemetry && (drawn || m_bounds.isEmpty()) && !(cache && cache->active()))
        reportRegion(*telemetry, regionName(scale9Update), context.factor(), startTime);
}

const char* SObject::regionName(bool scale9Update) const
{
    if (scale9Update)
        return ".rend.update.object.scale9";
    return m_kind == SCharacter::kTextObject ? ".rend.update.object.text" : ".rend.update.object";
}

bool SObject::meetsDirtyRect(const RasterContext& context, const Scale9Mapping* scale9, bool& scale9Update) const
{
    if (context.intersectsClip(m_bounds))
        return true;
    const bool shape = m_kind == SCharacter::kShape || m_kind == SCharacter::kMorphShape;
    if (!shape || !scale9 || !m_parent || m_parent->aux().scale9Grid.isEmpty())
        return false;
    SRECT local;
    getLocalBounds(true, local);
    if (local.isEmpty())
        return false;
    SRECT mapped;
    scale9->mapRect(local, mapped);
    scale9Update = context.intersectsClip(mapped);
    return scale9Update;
}

bool SObject::drawVisible(RasterContext& context, RenderTransform& transform, RColor* clipColor,
                          const Scale9Mapping* scale9)
{
    if (fullyTransparent(transform.colorTransform)) {
        // A video keeps its frame decoding: it is not marked as left out.
        if (m_kind != SCharacter::kVideo)
            ensureOwnAux().auxFlags |= kAuxNotHandedOver;
        return false;
    }
    // A text line's device glyphs drawn straight into the target come at
    // every update, whether its kept drawing is built again or not.
    TextLineDrawing* line = m_kind == SCharacter::kTextObject ? aux().textLine : nullptr;
    if (line && !gpuDrawing())
        line->drawDirect(*this, context, transform, clipColor != nullptr || getActiveMask() != nullptr);
    if (m_kind == SCharacter::kEditText && !gpuDrawing() && drawTextFieldDirect(context, transform, clipColor)) {
        m_flags |= kDrawn;
        return true;
    }
    if (m_kind == SCharacter::kVideo)
        placeVideoOverlay(context, transform, clipColor);
    buildObjectDisplay(&context, transform, scale9, false, false);
    if (m_kind == SCharacter::kEditText)
        moveFieldIntoCache(context);
    if (m_player->life().aborting)
        return false;
    // The glyph images a text object sent lie above what it drew before.
    if (GpuDrawing* gpu = gpuDrawing(); gpu && drawsText())
        gpu->endTextObject();
    const bool copied = !gpuDrawing()
                        && (m_kind == SCharacter::kBitmapWrapper ? copyBitmapDirect(context, transform, clipColor, scale9)
                                                                 : fillRectanglesDirect(context, transform, clipColor));
    if (!gpuDrawing() && !copied && !registerEdges(context, transform, clipColor))
        ensureOwnAux().auxFlags |= kAuxNotHandedOver;
    m_flags |= kDrawn;
    return true;
}

bool SObject::drawsText() const
{
    return m_kind == SCharacter::kEditText || m_kind == SCharacter::kStaticText || m_kind == SCharacter::kTextObject;
}

bool SObject::registerEdges(RasterContext& context, RenderTransform& transform, RColor* clipColor)
{
    BlendStack& layers = transform.blendStack;
    if (!m_edges && layers.empty())
        return true;
    resetLayerKeys(m_fills);
    LayerStack* stack = queuedLayers(context, layers);
    const bool taken = context.addEdges(m_edges, m_fills, clipColor, stack);
    delete stack;
    return taken;
}

LayerStack* SObject::queuedLayers(const RasterContext& context, BlendStack& layers)
{
    if (layers.empty())
        return nullptr;
    layers.top().layer = uint16_t(context.depthCounter() >> kLayerShift);
    return layers.toLayerStack();
}

void SObject::updateChildren(RasterContext& context, RenderTransform& transform, RColor* clipColor,
                             const Scale9Mapping* scale9, bool cachePass)
{
    const CacheSurface* surface = cachePass ? nullptr : ownCacheSurface(*this);
    SObject* child = m_firstChild;
    while (child && !m_player->life().aborting) {
        const bool bracket = child->aux().clipDepth != 0;
        if (surface && !bracket && !(child->m_flags & kIsMask)
            && (ownCacheSurface(*child) != nullptr) == surface->redrawInProgress()) {
            child = child->m_nextSibling;
            continue;
        }
        if (bracket) {
            child = child->updateClipBracket(context, transform, clipColor, cachePass);
            continue;
        }
        if (m_player->seams().debuggerHalted)
            return;
        updateChild(child, context, transform, clipColor, scale9, cachePass);
        child = child->m_nextSibling;
    }
}

void SObject::updateChild(SObject* child, RasterContext& context, const RenderTransform& parentTransform,
                          RColor* clipColor, const Scale9Mapping* parentScale9, bool cachePass)
{
    // The walk's time is the render's in a sampled profile.
    PlayerVmCore* core = m_player->vmCore();
    if (razuvez::Sampler* sampler = core ? core->sampler() : nullptr; sampler && sampler->isSampleDue())
        sampler->takePendingSamples();
    if (child->aux().auxFlags & kAuxNotHandedOver)
        child->ensureOwnAux().auxFlags &= ~kAuxNotHandedOver;
    RenderTarget* target = childTarget();
    if (child->m_renderTarget != target)
        child->setRenderTarget(target);
    if (!(child->m_flags & kVisible) || (child->m_flags & kIsMask) || m_player->life().aborting)
        return;
    GpuDrawing* gpu = gpuDrawing();
    const int32_t maskDepth = gpu ? gpu->maskDepth() : 0;
    // A mask whose surface masks the child acts inside the child's cache.
    if (SObject* mask = child->getActiveMask(); mask && !cachePass && !child->cachedMask()) {
        if (!mask->m_edges || !context.containsEdge(*mask->m_edges))
            child->applyMask(context, mask, clipColor, nullptr);
        else if (mask->m_fills && mask->m_fills->kind() == RColor::kClip)
            clipColor = mask->m_fills;
    }
    RenderTransform transform = parentTransform;
    transform.concat(child->m_matrix, &child->aux().colorTransform);
    // The grid's cells carry the child's own matrix: the mapping ends in the
    // parent's device space. Without a grid here or above there is none, and
    // no mapping is made.
    MappingSlot slot;
    const Scale9Mapping* scale9 = nullptr;
    if (parentScale9 || !child->aux().scale9Grid.isEmpty())
        scale9 = Scale9Mapping::build(*child, parentTransform.matrix, *new (&slot.mapping) Scale9Mapping, parentScale9);

    BlendStack& layers = transform.blendStack;
    const uint8_t mode = child->aux().blendMode;
    GpuBlendGroup group;
    if (!layers.full() && (mode > kBlendNormal || !layers.empty())) {
        // A container blends its children as one: the colour transform
        // applies to the layer, not again to each child.
        const bool layerColor = transform.colorTransform.flags && child->m_firstChild && mode > kBlendNormal;
        ShaderRunContext* shader = mode == kBlendShader ? child->aux().blendShader : nullptr;
        layers.push(mode, layerColor ? &transform.colorTransform : nullptr, shader ? &shader->interpreter() : nullptr);
        if (layerColor && !gpu)
            transform.colorTransform = ColorTransform();
        if (gpu) {
            layers.top().layer = layers.count > 1 ? layers.entries[layers.count - 2].layer : 0;
            if (!cachePass && GpuBlendGroup::formsGroup(*child, mode, *gpu, scale9 != nullptr)
                && !outsideAnyLayer(layers))
                group.open(*gpu, *child, parentTransform, transform, context, scale9 != nullptr);
        }
    }
    child->update(context, transform, clipColor, scale9, cachePass);
    // The group is composed inside the masks that apply to it.
    group.close();
    if (gpu && !cachePass) {
        while (gpu->maskDepth() > maskDepth)
            gpu->popMaskLevel();
    }
}

bool SObject::checkPlatformComposition(bool& needsLayer, PlatformCompositor& compositor, const ColorTransform& parentColor)
{
    needsLayer = false;
    if (gpuDrawing())
        return true;
    if (!(aux().auxFlags & kAuxComposable))
        ensureOwnAux().auxFlags |= kAuxComposable;
    const uint8_t mode = aux().blendMode;
    bool answer;
    if (aux().clipDepth) {
        answer = false;
    } else if (!(m_flags & kVisible)) {
        answer = true;
    } else if (getActiveMask() && !(needsBitmapCache() && (m_flags & kIsMask))) {
        answer = false;
    } else if (mode == 9 || mode == 10 || mode == kBlendAlpha || mode == kBlendErase || mode == kBlendShader
               || (needsBitmapCache() && mode > kBlendNormal)) {
        answer = false;
    } else {
        ColorTransform combined;
        ColorTransformOps::concatTo(combined, parentColor, aux().colorTransform);
        bool childrenComposable = true;
        for (SObject* child = m_firstChild; child; child = child->m_nextSibling) {
            bool childLayer = false;
            if (!child->checkPlatformComposition(childLayer, compositor, combined))
                childrenComposable = false;
        }
        needsLayer = mode > kBlendNormal;
        answer = compositor.compose(*this, mode, needsLayer ? aux().colorTransform : combined) && childrenComposable;
    }
    if (!answer)
        ensureOwnAux().auxFlags &= ~kAuxComposable;
    return answer;
}

} // namespace coreplayer
