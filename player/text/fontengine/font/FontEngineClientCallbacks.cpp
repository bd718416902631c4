#include "player/text/fontengine/font/FontEngineClientCallbacks.h"

namespace fontengine {

int32_t queryClientOption(FontEngineClientCallbacks* client, int32_t option)
{
    return client && client->queryOption ? client->queryOption(client, option) : 0;
}

} // namespace fontengine
