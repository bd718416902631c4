#pragma once

// The font engine's font of a font description: its comma-separated names
// in order, as embedded DefineFont4 fonts of the calling movie or as
// device fonts, the host's built-in fallback font when none is found.

#include <cstdint>

namespace razuvez {
class MethodEnv;
class String;
} // namespace razuvez

namespace fontengine {
struct FontObject;
}

namespace coreplayer::api {

class FontDescriptionObject;

// What the engine tells of a font, in font units.
struct EngineFontMetrics {
    int32_t unitsPerEm = 0;
    int32_t strikeoutPosition = 0, strikeoutSize = 0;
    int32_t underlinePosition = 0, underlineThickness = 0;
    // Left and right of the vertical em box, bottom and top of the horizontal one.
    int32_t emLeft = 0, emRight = 0, emBottom = 0, emTop = 0;
    int32_t subscript[4] = {};   // x size, y size, x offset, y offset
    int32_t superscript[4] = {}; // likewise
    int32_t ascent = 0, descent = 0, lineGap = 0;
};

// The font of a run: the first of the description's comma-separated names,
// trimmed, that gives a font (DefineFont4 fonts of the calling movie with
// "embeddedCFF", device fonts otherwise), else the host's built-in fallback
// font; never null (a failure to make that one is raised). An embedded
// font's client data is its font record.
fontengine::FontObject* resolveEngineFont(const FontDescriptionObject* description, razuvez::MethodEnv* env);

// The metrics of the font the description resolves to. An embedded font's
// face is read under the glyph renderer's lock, which keeps it.
EngineFontMetrics readEngineFontMetrics(const FontDescriptionObject* description, razuvez::MethodEnv* env);

// Whether the calling movie has a DefineFont4 font of exactly that name and
// style whose data the engine reads.
bool hasEmbeddedEngineFont(razuvez::String* name, bool bold, bool italic, razuvez::MethodEnv* env);

// The device's font of that name and style, kept by the host's library; null for none.
const fontengine::FontObject* findDeviceEngineFont(razuvez::String* name, bool bold, bool italic,
                                                   razuvez::MethodEnv* env);

} // namespace coreplayer::api
