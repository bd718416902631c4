/*
 * Nothing is kept here: a call climbs the chain link by link until an override answers it, and the
 * result comes back down unchanged. The chain has to end in null or in such an override, since
 * each default calls the next link recursively.
 */
#include "platform/ios/stage/CTResponder.h"

namespace vyr {

int64_t CTResponder::orientation() const
{
    const CTResponder* next = nextResponder();
    // 0 marks the end of the chain, but an override may return 0 too, so a caller can't tell the
    // two apart.
    return next ? next->orientation() : 0;
}

void CTResponder::setOrientation(int64_t orientation)
{
    if (CTResponder* next = nextResponder())
        next->setOrientation(orientation);
}

int64_t CTResponder::pendingOrientation() const
{
    const CTResponder* next = nextResponder();
    return next ? next->pendingOrientation() : 0;
}

bool CTResponder::autoOrients() const
{
    const CTResponder* next = nextResponder();
    // The null test comes first and doubles as the answer: no next link reads as false.
    return next && next->autoOrients();
}

void CTResponder::setAutoOrients(bool autoOrients)
{
    if (CTResponder* next = nextResponder())
        next->setAutoOrients(autoOrients);
}

int32_t CTResponder::aspectRatio() const
{
    const CTResponder* next = nextResponder();
    return next ? next->aspectRatio() : 0;
}

void CTResponder::setAspectRatio(int32_t aspectRatio)
{
    if (CTResponder* next = nextResponder())
        next->setAspectRatio(aspectRatio);
}

bool CTResponder::isReorienting() const
{
    const CTResponder* next = nextResponder();
    return next && next->isReorienting();
}

bool CTResponder::isFullScreen() const
{
    const CTResponder* next = nextResponder();
    return next && next->isFullScreen();
}

void CTResponder::setFullScreen(bool fullScreen)
{
    if (CTResponder* next = nextResponder())
        next->setFullScreen(fullScreen);
}

} // namespace vyr
