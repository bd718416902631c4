/*
 * Ties each new stream to this host's player and to the client that asked.
 */
#include "platform/ios/player/CTLoaderHost.h"

#include "platform/ios/net/CocoaURLStreamProvider.h"

namespace vyr {

coreplayer::URLStream* CTLoaderHost::newUrlStream(coreplayer::URLStreamClient* client)
{
    return CocoaURLStreamProvider::create(&player(), client);
}

} // namespace vyr
