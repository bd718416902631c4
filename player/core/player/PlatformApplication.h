#pragma once

// The application's side on the platform: the key equivalents the
// platform's own menus and shortcuts take before script hears the key. The
// application object makes it through the player's component factory the
// first time a key asks and keeps it while it lives, so it holds nothing
// of the player's past the player's teardown.

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class PlatformApplication {
public:
    virtual ~PlatformApplication() = default;
    // Whether the platform used the key-down event (a KeyboardEvent) that
    // the application (its NativeApplication) was sent.
    virtual bool performKeyEquivalent(razuvez::VmObject* keyboardEvent, razuvez::VmObject* application) = 0;
};

} // namespace coreplayer
