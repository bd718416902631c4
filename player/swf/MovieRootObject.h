#pragma once

// What a movie asks of its root display object until the display objects
// reach it directly: the version of the content it shows and the movie that
// holds it.

#include <cstdint>

namespace coreplayer {

class ScriptPlayer;

class MovieRootObject {
public:
    virtual ~MovieRootObject() = default;
    virtual int32_t swfVersion() const = 0;
    // The movie whose display list holds the object; null at the top.
    virtual ScriptPlayer* parentMovie() const = 0;
};

} // namespace coreplayer
