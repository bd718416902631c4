#pragma once

// What a toplevel's native classes ask of the host they run in: whether a
// device feature exists here and how a window opens. A toplevel may carry
// its own (an embedding host answering for itself); otherwise the player's
// default answers, which the API library provides.

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class PlayerToplevel;

class PlayerHostServices {
public:
    virtual ~PlayerHostServices() = default;

    // The native half of a new NativeWindow: the stage it shows and its
    // options. isInitial: the application's own first window.
    virtual void initNativeWindow(PlayerToplevel* toplevel, razuvez::VmObject* window,
                                  razuvez::VmObject* initOptions, bool isInitial) = 0;
    virtual bool supportsOrientationChange(PlayerToplevel* toplevel) = 0;
    virtual bool isWorkerDomainSupported(PlayerToplevel* toplevel) = 0;
    virtual bool isWorkerSupported(PlayerToplevel* toplevel) = 0;
};

} // namespace coreplayer
