#pragma once

// Which URLs content of each sandbox may open in the system's browser, with
// and without the user's action behind the navigation.

#include <cstdint>

namespace coreplayer {

// The resolved URL text against the list of the sandbox type; "*" admits
// everything, a type without a list admits nothing. Prefixes compare
// without regard to ASCII case, after leading blanks.
bool navigationListAllows(int32_t sandboxType, bool userInitiated, const char* resolvedUrl);

} // namespace coreplayer
