#pragma once

// The options a script window is opened with, as the script's init options
// hold them and the platform's window receives them.

#include <cstdint>

namespace coreplayer {

struct WindowOptions {
    // 0 "normal", 1 "lightweight", 2 "utility", 3 "modal".
    int32_t type = 0;
    // 0 "standard", 1 "alternate", 2 "utility", 3 "none".
    int32_t systemChrome = 0;
    // 0 "auto", 1 "cpu", 2 "gpu", 3 "direct": the player's render modes.
    int32_t renderMode = 0;
    bool transparent = false;
    bool minimizable = true;
    bool maximizable = true;
    bool resizable = true;
};

} // namespace coreplayer
