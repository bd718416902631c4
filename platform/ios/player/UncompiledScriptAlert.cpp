/*
 * Shows one process-wide alert through the host's current alert sink and ignores later requests.
 */
#include "platform/ios/player/UncompiledScriptAlert.h"

#include <atomic>

#include "host/alert/AlertSink.h"

namespace vyr {

namespace {
std::atomic<bool> g_uncompiledScriptAlertShown{false};
}

void showUncompiledScriptAlert()
{
    // The exchange tests and sets in one step, so of several threads arriving together only one
    // sees false.
    if (g_uncompiledScriptAlertShown.exchange(true))
        return;
    host::AlertSink::current().showAlert(
        "Uncompiled script code",
        "Your application is attempting to run uncompiled script code, probably due to the use of an embedded SWF. "
        "This is unsupported on iOS. See the Kelvane Developer Connection website for more info.",
        {"Continue"});
}

} // namespace vyr
