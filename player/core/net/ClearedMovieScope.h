#pragma once

// Runs a call with no current security context, restoring the one it found;
// the acting context stays as it is.

namespace coreplayer {

class CorePlayer;
class SecurityContext;

class ClearedMovieScope {
public:
    explicit ClearedMovieScope(CorePlayer& player);
    ~ClearedMovieScope();
    ClearedMovieScope(const ClearedMovieScope&) = delete;
    ClearedMovieScope& operator=(const ClearedMovieScope&) = delete;

private:
    CorePlayer& m_player;
    SecurityContext* m_savedCurrent;
};

} // namespace coreplayer
