#pragma once

namespace vyr {

// The alert for a movie that carries script code that was not compiled
// ahead of time; shown once in the process. The device's players install it
// as their uncompiled-code handler.
void showUncompiledScriptAlert();

} // namespace vyr
