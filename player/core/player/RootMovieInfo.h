#pragma once

// What the player core asks of its root movie before the movie object
// reaches it directly; the movie implements it.

#include <cstdint>

namespace coreplayer {

class RootMovieInfo {
public:
    virtual ~RootMovieInfo() = default;
    // Selects the string rules of the name tables.
    virtual int32_t swfVersion() const = 0;
    // Whether undefined names itself "undefined" (else the empty name).
    virtual bool namesUndefinedAsText() const = 0;
    // The frame size in pixels, for the session metrics; a movie double has none.
    virtual int32_t frameWidth() const { return 0; }
    virtual int32_t frameHeight() const { return 0; }
};

} // namespace coreplayer
