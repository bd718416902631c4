#pragma once

// The player's own answers to what native classes ask the host: the
// platform stand-ins of this machine and the application's API version.

#include "player/core/vm/PlayerHostServices.h"

namespace coreplayer::api {

class ApiHostServices final : public PlayerHostServices {
public:
    void initNativeWindow(PlayerToplevel* toplevel, razuvez::VmObject* window, razuvez::VmObject* initOptions,
                          bool isInitial) override;
    bool supportsOrientationChange(PlayerToplevel* toplevel) override;
    bool isWorkerDomainSupported(PlayerToplevel* toplevel) override;
    bool isWorkerSupported(PlayerToplevel* toplevel) override;
};

} // namespace coreplayer::api
