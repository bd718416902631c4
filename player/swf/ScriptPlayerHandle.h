#pragma once

// A counted reference to a movie that outlives it: once the movie is
// released the handle answers null.

#include <cstdint>

namespace coreplayer {

class ScriptPlayer;

class ScriptPlayerHandle {
public:
    // Count 1, held by the movie itself.
    static ScriptPlayerHandle* create(ScriptPlayer* movie);

    ScriptPlayer* movie() const { return m_movie; }
    int32_t count() const { return m_count; }
    void addRef() { ++m_count; }
    // Frees the handle at 0.
    void release();
    // The movie goes away: holders see null from now on.
    void detachMovie() { m_movie = nullptr; }

private:
    ScriptPlayer* m_movie = nullptr;
    int32_t m_count = 0;
};

} // namespace coreplayer
