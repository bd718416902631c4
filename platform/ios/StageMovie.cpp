/*
 * Lets the base player handle a load's end first, then records the outcome unless completion is
 * deferred.
 */
#include "platform/ios/StageMovie.h"

namespace vyr {

void StageMovie::loadComplete(bool success, int32_t version)
{
    ScriptPlayer::loadComplete(success, version);
    if (!completionDeferred())
        m_load = success ? Load::kComplete : Load::kFailed;
}

} // namespace vyr
