#pragma once

// What a text device asks of the field it measures for: how the field draws
// its text, the rules of its content, its scale to device units and the
// movie whose fonts it shows.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class CorePlayer;
class DisplayList;
class ScriptPlayer;

class DeviceField {
public:
    virtual ~DeviceField() = default;

    // The field draws with the movie's embedded outline fonts.
    virtual bool usesOutlines() const = 0;
    virtual int32_t contentSwfVersion() = 0;
    // A length in twips as the field's device units.
    virtual int32_t twipsToDevice(int32_t value, bool vertical) = 0;
    // The movie of the field's display object; null when it has none.
    virtual ScriptPlayer* ownerMovie() const = 0;
    virtual CorePlayer* corePlayer() const = 0;
    // The language of the field's font record, which picks device fonts'
    // fallback face (2 Japanese, 3 Korean, 4 simplified, 5 traditional
    // Chinese); Latin (1) without a record.
    virtual int32_t fontBreakMode() { return 1; }

    // What drawing asks. The scale from the field's twips to device units.
    virtual const MATRIX& deviceMatrix() const = 0;
    // The bounds of the field's DefineEditText record; empty without one.
    virtual SRECT recordBounds() const = 0;
    // The display list the field is shown on; null when none.
    virtual DisplayList* displayList() const = 0;
    // The field's display object clips the objects above it: it paints no
    // colour of its own.
    virtual bool ownerIsClipLayer() const = 0;
};

} // namespace coreplayer
