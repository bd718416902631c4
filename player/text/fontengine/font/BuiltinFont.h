#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"

namespace fontengine {

class FontSource;

// The fallback font of last resort: one OpenType face with CFF outlines whose
// only glyph, .notdef, every character maps to. Its bytes are made by
// tools/fontengine/make_builtin_font.py.
extern const uint8_t kBuiltinFontData[];
extern const int64_t kBuiltinFontLength;

FontSource* createBuiltinFontSource(FontEngineClientCallbacks* client, int32_t* error);

} // namespace fontengine
