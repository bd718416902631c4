#include "player/net/loader/UrlStreamMessage.h"

#include "player/net/loader/PlatformUrlStream.h"

namespace coreplayer {

// Only a platform stream's transfers post these, stamped with its task's id.
void UrlStreamMessage::deliver(PlayerAsyncTask& task)
{
    if (URLStream* stream = task.urlStream())
        static_cast<PlatformUrlStream*>(stream)->take(*this);
}

} // namespace coreplayer
