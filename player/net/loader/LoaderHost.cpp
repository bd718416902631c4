#include "player/net/loader/LoaderHost.h"

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

const UrlResolution* LoaderHost::mainUrl()
{
    return player().mainUrl();
}

bool LoaderHost::streamNewMovie(NetworkLoader& loader)
{
    return player().streamNewMovie(loader);
}

void LoaderHost::onStreamData(NetworkLoader& loader, const uint8_t* bytes, int32_t length)
{
    player().onStreamData(loader, bytes, length);
}

void LoaderHost::onStreamLength(NetworkLoader& loader, int32_t total)
{
    player().onStreamLength(loader, total);
}

void LoaderHost::onStreamComplete(NetworkLoader& loader)
{
    player().onStreamComplete(loader);
}

void LoaderHost::onStreamFailed(NetworkLoader& loader)
{
    player().onStreamFailed(loader);
}

} // namespace coreplayer
