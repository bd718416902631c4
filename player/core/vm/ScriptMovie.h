#pragma once

// What binding a movie's scripts asks of the movie before the movie object
// reaches the core: its URL and versions, its characters by id and the
// character of its root timeline. The movie implements it; tests use doubles.

#include <cstdint>

namespace coreplayer {

class PlayerMovie;
struct SCharacter;

class ScriptMovie {
public:
    virtual ~ScriptMovie() = default;
    // What the movie's code contexts name as their movie.
    virtual PlayerMovie* playerMovie() = 0;
    // Null when the movie has none.
    virtual const char* url() const = 0;
    // The API version index its code sees names of.
    virtual int32_t apiVersion() const = 0;
    // Null for an id that names no character; no character has id 0.
    virtual SCharacter* findCharacter(uint16_t id) = 0;
    // The record of the movie's root timeline, which its document class binds.
    virtual SCharacter* rootCharacter() = 0;
};

} // namespace coreplayer
