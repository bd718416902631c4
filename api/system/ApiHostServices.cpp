/*
 * Answers the host questions of native classes by forwarding each to the class that knows, and
 * registers itself for that during static initialisation, so no other code has to create it.
 */
#include "api/system/ApiHostServices.h"

#include "api/display/NativeWindowInitOptionsObject.h"
#include "api/display/NativeWindowObject.h"
#include "api/display/StagePlatformDelegate.h"
#include "api/library/ApiBindings.h"
#include "api/worker/WorkerClass.h"

namespace coreplayer::api {

void ApiHostServices::initNativeWindow(PlayerToplevel* toplevel, razuvez::VmObject* window,
                                       razuvez::VmObject* initOptions, bool isInitial)
{
    // The casts are unchecked: the caller must pass a window and options of exactly these native
    // classes.
    static_cast<NativeWindowObject*>(window)->open(toplevel, static_cast<NativeWindowInitOptionsObject*>(initOptions),
                                                   isInitial);
}

bool ApiHostServices::supportsOrientationChange(PlayerToplevel*)
{
    return StagePlatformDelegate::supportsOrientationChange();
}

bool ApiHostServices::isWorkerDomainSupported(PlayerToplevel* toplevel)
{
    return WorkerClass::supportedByApiVersion(toplevel);
}

bool ApiHostServices::isWorkerSupported(PlayerToplevel* toplevel) { return WorkerClass::supportedByApiVersion(toplevel); }

namespace {

// The member is built before the constructor's body runs, so the registered pointer refers to a
// finished object.
struct Registration {
    Registration() { registerHostServices(&services); }
    ApiHostServices services;
};

// Static storage keeps the registered pointer valid while the program runs.
const Registration kRegistration;

} // namespace

} // namespace coreplayer::api
