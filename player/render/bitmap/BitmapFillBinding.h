#pragma once

// The link between a script bitmap data and a display object or fill that
// shows it: it keeps the pixels alive, and the bitmap data tells its owner
// when they change. A bitmap display record keeps the area changed since
// its last redraw here, and how it draws the pixels.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class BitmapDataCore;
class SObject;
struct SCharacter;

class BitmapFillBinding {
public:
    enum PixelSnapping : int32_t { kSnapNever = 0, kSnapAlways = 1, kSnapAuto = 2 };

    // Registers the owner (may be null until attached) with the core.
    static BitmapFillBinding* create(BitmapDataCore& core, SObject* owner, SCharacter* character);
    // Leaves the core, which may end with it, and frees the binding.
    void release();

    void setOwner(SObject* owner) { m_owner = owner; }
    BitmapDataCore& core() const { return m_core; }
    SObject* owner() const { return m_owner; }
    // The bitmap display record the binding belongs to, or null for a fill.
    SCharacter* character() const { return m_character; }

    // In pixels; empty when nothing changed since it was cleared.
    const SRECT& dirtyRect() const { return m_dirtyRect; }
    void addDirtyRect(const SRECT& rect);
    void clearDirtyRect() { m_dirtyRect.setEmpty(); }

    int32_t pixelSnapping() const { return m_pixelSnapping; }
    void setPixelSnapping(int32_t snapping) { m_pixelSnapping = snapping; }
    bool smoothing() const { return m_smoothing; }
    void setSmoothing(bool smoothing) { m_smoothing = smoothing; }

private:
    BitmapFillBinding(BitmapDataCore& core, SObject* owner, SCharacter* character);
    ~BitmapFillBinding() = default;
    BitmapFillBinding(const BitmapFillBinding&) = delete;
    BitmapFillBinding& operator=(const BitmapFillBinding&) = delete;

    BitmapDataCore& m_core;
    SObject* m_owner;
    SRECT m_dirtyRect;
    int32_t m_pixelSnapping = kSnapAuto;
    bool m_smoothing = false;
    SCharacter* m_character;
};

} // namespace coreplayer
