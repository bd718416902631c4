// The extension interface's one function for any thread: a status event
// posted to a live context, dispatched later on its player's thread.

#include <csetjmp>

#include "api/external/ExtensionNativeContext.h"
#include "api/external/ZREInterface.h"
#include "vm/gc/HeapEntryFrame.h"

extern "C" {

ZREResult ZREDispatchStatusEventAsync(ZREContext context, const uint8_t* code, const uint8_t* level)
{
    if (!context || !code || !level)
        return ZRE_INVALID_ARGUMENT;
    TVgc::HeapEntryFrame frame;
    if (setjmp(frame.jmpbuf()) != 0)
        return ZRE_INVALID_ARGUMENT;
    const bool posted = coreplayer::api::ExtensionNativeContext::postStatus(
        context, reinterpret_cast<const char*>(code), reinterpret_cast<const char*>(level));
    return posted ? ZRE_OK : ZRE_INVALID_ARGUMENT;
}

} // extern "C"
