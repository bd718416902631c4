/*
 * Passes two native methods of the older engine on to the player's CrossDomainCache. install() has
 * to register dispatch before calls can arrive.
 */
#include "player/storage/cache/AssetCacheNatives.h"

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/globals/HostPageProbe.h"
#include "player/core/player/CorePlayer.h"
#include "player/storage/cache/CrossDomainCache.h"

namespace coreplayer {

bool AssetCacheNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void AssetCacheNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    // The index is tested first, so the caller is probed only for the two methods served here.
    if ((call->methodIndex != kUsedBytes && call->methodIndex != kTrimToLimit) || !HostPageProbe::callerIsTrusted(player))
        return;
    CrossDomainCache* cache = CrossDomainCache::of(player);
    // Without a file manager or globals there is no cache, and call->result stays untouched.
    if (!cache)
        return;
    if (call->methodIndex == kUsedBytes)
        call->result = ScriptAtom::fromDouble(player, double(cache->currentSize()));
    else
        cache->trimToLimit();
}

} // namespace coreplayer
