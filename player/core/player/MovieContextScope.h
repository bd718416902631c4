#pragma once

// Sets the player's current movie and code movie for the length of a call
// and puts the earlier ones back at its end. The earlier movies are held
// through counted handles only, so a movie unloaded during the call is never
// touched again: the current movie then falls back to the root movie and
// the code movie to none.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class ScriptPlayer;
class ScriptPlayerHandle;

// Where a piece of the older engine's code lives: its address (null when
// it has none), whether it is kept out of the search, and the movie of its
// owner (null without an owner or when the owner has no movie).
struct MovieCode {
    const void* address = nullptr;
    bool excludedFromSearch = false;
    ScriptPlayer* ownerMovie = nullptr;
};

class MovieContextScope {
public:
    // An empty scope, entered later by enterForCode.
    MovieContextScope() = default;
    // Enters at once: both fields become movie.
    MovieContextScope(CorePlayer* player, ScriptPlayer* movie);
    ~MovieContextScope() { leave(); }
    MovieContextScope(const MovieContextScope&) = delete;
    MovieContextScope& operator=(const MovieContextScope&) = delete;

    void clear();
    // Once per scope: the current movie becomes movie and the code movie the
    // one whose data holds the code. Later calls change nothing.
    void enterForCode(CorePlayer* player, ScriptPlayer* movie, const MovieCode* code);
    // Puts back the fields that were set at entry; the handles go with it,
    // so a second leave restores nothing.
    void leave();
    bool entered() const { return m_entered; }

    // The loaded movie whose data holds the code's address, both ends
    // excluded; null when none does or the code may not be searched.
    static ScriptPlayer* findMovieForCode(const CorePlayer& player, const MovieCode* code);

private:
    void save(ScriptPlayer* current, ScriptPlayer* code);

    CorePlayer* m_player = nullptr;
    ScriptPlayerHandle* m_savedCurrent = nullptr;
    ScriptPlayerHandle* m_savedCode = nullptr;
    bool m_entered = false;
};

} // namespace coreplayer
