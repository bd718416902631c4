#include "platform/ios/net/URLStreamProviderMessage.h"

#include "platform/ios/net/CocoaURLStreamProvider.h"

namespace vyr {

// Only providers' transfers post these, stamped with the provider's task id.
void URLStreamProviderMessage::deliver(coreplayer::PlayerAsyncTask& task)
{
    if (coreplayer::URLStream* stream = task.urlStream())
        static_cast<CocoaURLStreamProvider*>(stream)->take(*this);
}

} // namespace vyr
