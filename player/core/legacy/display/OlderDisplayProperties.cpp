/*
 * Reads and writes the node properties that script can change in the same way on different kinds
 * of display object. A read either stores into the call's result or leaves it untouched. Filter
 * writes go through the node's cache target, which is made on demand, while filter reads only look
 * for one. The tab index, cache-as-bitmap and blend mode are kept by the node itself, so those
 * methods mainly convert between script values and native ones.
 */
#include "player/core/legacy/display/OlderDisplayProperties.h"

#include <cmath>

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/display/OlderBlendModes.h"
#include "player/core/legacy/display/OlderFilterObjects.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/FilterList.h"

namespace coreplayer {

namespace {

constexpr int32_t kFirstVersionOffTimeline = 9;

// Looks without creating: null means either that the node has no cache target or that its target
// has no bitmap cache.
BitmapCacheTarget* bitmapCacheOf(const SObject& node)
{
    RenderTarget* target = node.aux().cacheTarget;
    return target ? target->bitmapCache() : nullptr;
}

} // namespace

void OlderDisplayProperties::readTabIndex(NativeCallInfo& call, const SObject& node)
{
    // Here -1 stands for no index, and the result is then left as the caller set it.
    const int32_t index = node.aux().tabIndex;
    if (index != -1)
        call.result = ScriptAtom::fromInt(index, *call.player);
}

void OlderDisplayProperties::writeTabIndex(NativeCallInfo& call, SObject& node)
{
    if (call.argc < 1)
        return;
    const ScriptAtom value = call.args[0].seen();
    if (value.isEmpty()) {
        node.clearTabIndex();
        return;
    }
    const double number = LegacyConversions::valueToNumber(*call.player, value);
    // NaN and the infinities become 0, since neither can be cast to an integer. A fraction is cut
    // toward zero, so 3.9 gives 3 and -2.7 gives -2, and 4294967297 wraps to 1.
    node.setTabIndex(std::isfinite(number) ? int32_t(std::trunc(std::fmod(number, 4294967296.0))) : 0);
}

void OlderDisplayProperties::readFilters(NativeCallInfo& call, SObject& node)
{
    BitmapCacheTarget* cache = bitmapCacheOf(node);
    if (!cache) {
        call.result = ScriptAtom::newArray(*call.player);
        return;
    }
    // A placement's list is read the first time it is needed.
    cache->takeFilters();
    call.result = OlderFilterObjects::makeFilterArray(cache->filterList(), *call.player);
}

void OlderDisplayProperties::writeFilters(NativeCallInfo& call, SObject& node)
{
    if (call.argc < 1)
        return;
    RenderTarget& target = node.ensureCacheTarget();
    call.player->gpu().cachesInUse = true;
    // The old list goes and the changed mark is cleared ahead of the null check below, so both
    // happen even when the target has no bitmap cache.
    target.setFilters(FilterList());
    target.clearFiltersChanged();
    BitmapCacheTarget* cache = target.bitmapCache();
    if (!cache)
        return;
    OlderFilterObjects::fillFromScriptArray(call.args[0], cache->filterList());
    // The filter bit follows the list as filled, not the argument: an array with no filter object
    // in it leaves the list empty and so clears the bit. The other cache flags keep their values.
    const uint32_t flags = target.cacheFlags();
    target.setCacheFlags(cache->filterList().empty() ? flags & ~uint32_t(RenderTarget::kFilters)
                                                     : flags | RenderTarget::kFilters);
    // The marks come after the list and the flag are final. The cache, its target and the node are
    // marked separately.
    cache->setState(BitmapCacheTarget::kForceRedraw, true);
    target.setRedraw(true);
    node.setDirty(SObject::kChanged);
    if (node.getSwfVersion() >= kFirstVersionOffTimeline)
        node.setFlags(SObject::kScriptControlled);
}

void OlderDisplayProperties::readCacheAsBitmap(NativeCallInfo& call, const SObject& node)
{
    call.result = ScriptAtom::fromBool(node.cacheAsBitmapProperty());
}

void OlderDisplayProperties::writeCacheAsBitmap(NativeCallInfo& call, SObject& node)
{
    if (call.argc > 0)
        node.setCacheAsBitmapProperty(LegacyConversions::valueToBoolean(*call.player, call.args[0]));
}

void OlderDisplayProperties::readBlendMode(NativeCallInfo& call, const SObject& node)
{
    CorePlayer& player = *call.player;
    const char* name = nullptr;
    // The caller's version: the running code's, else the calling movie's.
    int32_t version = LegacyCalls::runningVersion(player);
    // A running version of 0 means there is none to go by. This version decides how the mode is
    // named, while the text itself is made with the player's current version.
    if (!version)
        version = call.movie ? call.movie->swfVersion() : player.currentSwfVersion();
    if (node.blendModeName(version, name))
        call.result = ScriptAtom::fromUtf8(player, name, player.currentSwfVersion());
}

void OlderDisplayProperties::writeBlendMode(NativeCallInfo& call, SObject& node)
{
    if (call.argc < 1)
        return;
    // A negative code matches neither branch below, so the node keeps the mode it had.
    const int32_t code = OlderBlendModes::codeOf(*call.player, call.args[0]);
    // Numbers name codes 1 to 15 only: "opaque" is a name.
    if (code == 0)
        node.setBlendModeName("opaque");
    else if (code > 0)
        node.setBlendModeNumber(code);
}

} // namespace coreplayer
