#pragma once

#include <string>
#include <vector>

#include "host/uikit/Application.h"

namespace vyr {

class CTPlayer;

// The shell's application object: the system's, knowing the player once
// the VM was entered.
class CTApplication : public host::Application {
public:
    using host::Application::Application;

    // The shared application as the shell's; null before one was installed.
    static CTApplication* shared() { return static_cast<CTApplication*>(host::Application::shared()); }

    // Not owned; set once by the delegate's entry into the VM.
    CTPlayer* platformPlayer() const { return m_player; }
    void setPlatformPlayer(CTPlayer* player) { m_player = player; }

private:
    CTPlayer* m_player = nullptr;
};

} // namespace vyr
