#pragma once

// What the player's lifecycle asks of its movies before the movie object
// reaches it directly: the movie implements PlayerMovie, the movie layer
// MovieHost.

#include <cstdint>

namespace coreplayer {

class ScriptPlayer;
class SecurityContext;

class PlayerMovie {
public:
    virtual ~PlayerMovie() = default;
    virtual bool isLoaded() const = 0;
    virtual void unload() = 0;
    // The movie's URL; null when it has none.
    virtual const char* url() const = 0;
    // The sandbox its code runs in; null before the movie has one.
    virtual SecurityContext* securityContext() const = 0;
    // Drops the player's reference.
    virtual void release() = 0;
    // The loaded movie itself; null for a movie the player does not load.
    virtual ScriptPlayer* loadedMovie() { return nullptr; }

    PlayerMovie* nextMovie = nullptr;
    // The level the movie was loaded into; the root movie is level 0.
    int32_t level = 0;
};

class MovieHost {
public:
    virtual ~MovieHost() = default;
    // An empty root movie for the player.
    virtual PlayerMovie* newRootMovie() = 0;
    // Gives the root movie its script object and makes it the main display
    // list's root.
    virtual void attachRootMovie(PlayerMovie* root) = 0;
};

} // namespace coreplayer
