#pragma once

// What the text code keeps on a font record whose glyphs a font engine
// reads from the record's font data: made by the text code on first use,
// deleted with the record's kind data.

namespace coreplayer {

class CharacterFontFace {
public:
    virtual ~CharacterFontFace() = default;
};

} // namespace coreplayer
