// The player's call-stack sampler: the pseudo frames its activities open
// are registered up front, so that a profile names them even before they
// first run.

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/Sampler.h"

namespace coreplayer {

namespace {

// In the order a profile lists them; "[io]" is named twice, registered once.
constexpr const char* kPseudoFrameNames[] = {
    "[swf]", "[update-screen]", "[render]", "[pre-render]", "[vm1]", "[abc-decode]", "[parse-query-string]",
    "[mouseEvent]", "[enter-frame]", "[peer-to-peer]", "[io]", "[focusEvent]", "[keyboardEvent]", "[textEvent]",
    "[openEvent]", "[progressEvent]", "[stageEvent]", "[fullScreenEvent]", "[fullScreenInteractiveAcceptedEvent]",
    "[enterFrameEvent]", "[activateEvent]", "[all-complete]", "[builtins]", "[rozazorezozu.abc]", "[execute-queued]",
    "[connectEvent]", "[io]",
};

} // namespace

std::unique_ptr<razuvez::Sampler> PlayerVmCore::createSampler()
{
    std::unique_ptr<razuvez::Sampler> sampler = VmCore::createSampler();
    for (const char* name : kPseudoFrameNames)
        sampler->registerPseudoFunction(name);
    const PlatformGlobals* globals = m_player->globals();
    sampler->configure(globals && globals->scriptSampling, globals && globals->scriptSamplingAtStart);
    m_watchedSampler.store(sampler.get(), std::memory_order_release);
    return sampler;
}

} // namespace coreplayer
