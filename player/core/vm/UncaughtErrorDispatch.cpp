#include "player/core/vm/UncaughtErrorDispatch.h"

#include "player/core/util/RegisteredOnce.h"

namespace coreplayer {

namespace {

constinit RegisteredOnce<UncaughtErrorDispatch*> registeredDispatch{"uncaught-error dispatch registered twice"};

} // namespace

void registerUncaughtErrorDispatch(UncaughtErrorDispatch* dispatch)
{
    registeredDispatch.set(dispatch);
}

UncaughtErrorDispatch* registeredUncaughtErrorDispatch() { return registeredDispatch.get(); }

} // namespace coreplayer
