#pragma once

// The device's families for the generic and Japanese font names content
// uses.

namespace vyr {

// The family a generic name stands for, compared ignoring ASCII case; any
// other name comes back as it is.
const char* mapGenericFontName(const char* name);
// As mapGenericFontName, but "_sans" is Arial for the text engine.
const char* mapTextEngineFontName(const char* name);

} // namespace vyr
