#pragma once

// For its lifetime makes a movie's sandbox the player's current and active
// security context, and restores the previous ones when it ends. A null
// context, the current one, or a context made for a bare URL while another
// is current changes nothing.

namespace coreplayer {

class CorePlayer;
class SecurityContext;

class ActiveMovieScope {
public:
    ActiveMovieScope(CorePlayer& player, SecurityContext* context);
    ~ActiveMovieScope();
    ActiveMovieScope(const ActiveMovieScope&) = delete;
    ActiveMovieScope& operator=(const ActiveMovieScope&) = delete;

private:
    CorePlayer& m_player;
    SecurityContext* m_savedCurrent;
    SecurityContext* m_savedActive;
};

} // namespace coreplayer
