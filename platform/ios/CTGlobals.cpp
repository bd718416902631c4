#include "platform/ios/CTGlobals.h"

#include "platform/ios/CTPlayer.h"

namespace vyr {

namespace {

coreplayer::PlatformGlobals* makeGlobals()
{
    return new CTGlobals();
}

} // namespace

void CTGlobals::install()
{
    coreplayer::PlatformGlobals::installFactory(makeGlobals);
}

coreplayer::CorePlayer* CTGlobals::createPlatformPlayer(TVgc::GC* gc)
{
    return new CTPlayer(this, gc);
}

} // namespace vyr
