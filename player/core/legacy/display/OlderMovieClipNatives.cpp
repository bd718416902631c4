/*
 * Routes a method index to the read or write of one property on the clip that this names, reaching
 * the display node through the script thread. Properties shared with other display objects go to
 * OlderDisplayProperties, while background, scroll rectangle and transform writes are handled
 * here. Background and scroll reads only look for a bitmap cache, whereas their writes create one,
 * store the values and flag, and then mark the clip as changed. A read that finds nothing leaves
 * the call's result untouched.
 */
#include "player/core/legacy/display/OlderMovieClipNatives.h"

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptObjectHandle.h"
#include "player/core/legacy/display/OlderColorNatives.h"
#include "player/core/legacy/display/OlderDisplayProperties.h"
#include "player/core/legacy/display/OlderObjectFactories.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

namespace {

using Natives = OlderMovieClipNatives;
using Properties = OlderDisplayProperties;

constexpr int32_t kFirstVersionOffTimeline = 9;
constexpr int32_t kTwipsPerPixel = 20;

// The cache every background and scroll write works on.
BitmapCacheTarget* ensureBitmapCache(CorePlayer& player, SObject& node)
{
    // The target is made if the node has none, but its bitmap cache can still be null, so callers
    // check before using it.
    RenderTarget& target = node.ensureCacheTarget();
    player.gpu().cachesInUse = true;
    return target.bitmapCache();
}

// Called last, once values and flags are stored. The target is marked for redraw and the node as
// changed, and from SWF 9 the node also passes to script control.
void changedCache(SObject& node, RenderTarget& target)
{
    target.setRedraw(true);
    node.setDirty(SObject::kChanged);
    if (node.getSwfVersion() >= kFirstVersionOffTimeline)
        node.setFlags(SObject::kScriptControlled);
}

// Switches one bit and writes the others back as they were, so background, scroll rectangle and
// filters can be turned on and off independently.
void setCacheFlag(RenderTarget& target, uint32_t flag, bool on)
{
    const uint32_t flags = target.cacheFlags();
    target.setCacheFlags(on ? flags | flag : flags & ~flag);
}

void readOpaqueBackground(NativeCallInfo& call, const SObject& node)
{
    RenderTarget* target = node.aux().cacheTarget;
    BitmapCacheTarget* cache = target ? target->bitmapCache() : nullptr;
    // The flag decides, not the colour: a colour still stored after the background was removed is
    // not reported. The mask drops the top byte, so 0xff336699 reads as 0x336699, which is
    // 3368601.
    if (cache && (cache->cacheFlags() & RenderTarget::kOpaqueBackground))
        call.result = ScriptAtom::fromInt(int32_t(cache->parameters().backgroundColor & 0xffffff), *call.player);
}

// Only a number sets the background: a text that spells one removes it.
void writeOpaqueBackground(NativeCallInfo& call, SObject& node)
{
    BitmapCacheTarget* cache = ensureBitmapCache(*call.player, node);
    if (!cache)
        return;
    // A missing argument counts as undefined, so a call without one removes the background instead
    // of doing nothing.
    const ScriptAtom value = call.argc > 0 ? call.args[0].seen() : ScriptAtom::undefined();
    const bool set = value.isNumeric();
    // The colour is stored only when setting; removal clears the flag and leaves the old colour in
    // place. The mask keeps 24 bits, so a converted -1 becomes 0xffffff.
    if (set)
        cache->setBackgroundColor(uint32_t(LegacyConversions::valueToInteger(*call.player, value)) & 0xffffff);
    setCacheFlag(*cache, RenderTarget::kOpaqueBackground, set);
    changedCache(node, *cache);
}

void readScrollRect(NativeCallInfo& call, const SObject& node)
{
    RenderTarget* target = node.aux().cacheTarget;
    BitmapCacheTarget* cache = target ? target->bitmapCache() : nullptr;
    if (!cache || !(cache->cacheFlags() & RenderTarget::kScrollRect))
        return;
    const BitmapCacheTarget::CacheParameters area = cache->parameters();
    // The cache holds twips, 20 to a pixel, and script gets whole pixels. The remainder is dropped
    // toward zero: 210 twips read as 10 and -30 as -1.
    OlderObjectFactories::makeRectangle(call, area.scrollX / kTwipsPerPixel, area.scrollY / kTwipsPerPixel,
                                        area.scrollWidth / kTwipsPerPixel, area.scrollHeight / kTwipsPerPixel);
}

// The rectangle is taken only once it reads: a write that fails leaves the
// clip as it was, flag and values alike.
void writeScrollRect(NativeCallInfo& call, SObject& node)
{
    BitmapCacheTarget* cache = ensureBitmapCache(*call.player, node);
    if (!cache)
        return;
    const ScriptAtom value = call.argc > 0 ? call.args[0].seen() : ScriptAtom::undefined();
    // Any value that is no object, a missing argument included, turns scrolling off. Only the flag
    // changes; the stored area stays.
    if (!value.asObject()) {
        setCacheFlag(*cache, RenderTarget::kScrollRect, false);
        changedCache(node, *cache);
        return;
    }
    SRECT pixels;
    if (!LegacyConversions::safeToRect(*call.player, value, pixels))
        return;
    // The whole parameter block is copied and written back, because it also carries the background
    // colour, which must survive a scroll change.
    BitmapCacheTarget::CacheParameters area = cache->parameters();
    // The area is kept as a corner and a size, not as two corners. Edges of 5 and 15 pixels give a
    // scrollX of 100 and a scrollWidth of 200 twips.
    area.scrollX = pixels.xmin * kTwipsPerPixel;
    area.scrollY = pixels.ymin * kTwipsPerPixel;
    area.scrollWidth = (pixels.xmax - pixels.xmin) * kTwipsPerPixel;
    area.scrollHeight = (pixels.ymax - pixels.ymin) * kTwipsPerPixel;
    cache->setParameters(area);
    setCacheFlag(*cache, RenderTarget::kScrollRect, true);
    changedCache(node, *cache);
}

// The other clip's matrix and colour transform as they are now.
void writeTransform(NativeCallInfo& call, SObject& node)
{
    ScriptObject* transform = call.argc > 0 ? call.args[0].asObject() : nullptr;
    // The kind is checked before the cast below, since it tells what the native data points to.
    if (!transform || transform->kind() != OlderColorNatives::kTransformKind)
        return;
    auto* handle = static_cast<ScriptObjectHandle*>(transform->nativeData());
    // The transform object refers to its clip through a handle, and each step from there to the
    // display node can come up null. Any null ends the write with this clip unchanged.
    ScriptObject* clip = handle ? handle->resolve(false) : nullptr;
    ScriptThread* thread = clip ? clip->scriptThread() : nullptr;
    SObject* source = thread ? thread->displayNode() : nullptr;
    if (!source)
        return;
    node.setMatrix(source->matrix());
    node.setColorTransform(source->aux().colorTransform);
    // Only the node is marked here; unlike the background and scroll writes, this one neither
    // creates nor touches a bitmap cache.
    node.setDirty(SObject::kChanged);
    if (node.getSwfVersion() >= kFirstVersionOffTimeline)
        node.setFlags(SObject::kScriptControlled);
}

} // namespace

void OlderMovieClipNatives::dispatch(NativeCallInfo* call)
{
    // When this is no clip, or its thread has no display node, nothing is done, so the cases below
    // can use the node without checking it.
    ScriptThread* thread = call->thisValue.scriptThread();
    SObject* node = thread ? thread->displayNode() : nullptr;
    if (!node)
        return;
    CorePlayer& player = *call->player;
    switch (call->methodIndex) {
    case kTabIndexRead: Properties::readTabIndex(*call, *node); break;
    case kTabIndexWrite: Properties::writeTabIndex(*call, *node); break;
    case kLockRootRead: call->result = ScriptAtom::fromBool(node->lockRoot()); break;
    case kLockRootWrite:
        // Target paths are built anew each time, so the children's follow the lock at once.
        if (call->argc > 0)
            node->setLockRoot(LegacyConversions::valueToBoolean(player, call->args[0]));
        break;
    case kCacheAsBitmapRead: Properties::readCacheAsBitmap(*call, *node); break;
    case kCacheAsBitmapWrite: Properties::writeCacheAsBitmap(*call, *node); break;
    case kOpaqueBackgroundRead: readOpaqueBackground(*call, *node); break;
    case kOpaqueBackgroundWrite: writeOpaqueBackground(*call, *node); break;
    case kScrollRectRead: readScrollRect(*call, *node); break;
    case kScrollRectWrite: writeScrollRect(*call, *node); break;
    case kFiltersRead: Properties::readFilters(*call, *node); break;
    case kFiltersWrite: Properties::writeFilters(*call, *node); break;
    // The transform object is built by the movie's own class with this clip as the only argument.
    // If the class path names no object, the result stays as it was.
    case kTransformRead:
        OlderObjectFactories::construct(*call, OlderColorNatives::kTransformClassPath, call->thisValue);
        break;
    case kTransformWrite: writeTransform(*call, *node); break;
    case kBlendModeRead: Properties::readBlendMode(*call, *node); break;
    case kBlendModeWrite: Properties::writeBlendMode(*call, *node); break;
    case kRenderingFlagWrite:
        if (call->argc > 0)
            node->setAuxFlag3(LegacyConversions::valueToBoolean(player, call->args[0]));
        break;
    // An index without a case leaves the result alone.
    default: break;
    }
}

} // namespace coreplayer
