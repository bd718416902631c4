#pragma once

// For its lifetime makes a movie's sandbox the player's current security
// context, and the acting one, and restores what it found when it leaves.
// A null context, the current one, or a context made for a bare URL while
// another is current changes nothing. A clone of the current context's
// domain acts as the current context: for content of SWF 7 and later it is
// not entered at all, for older content it becomes current while the
// context it was cloned for stays the acting one.

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class ActionContext;
class CorePlayer;
class SecurityContext;

class ActiveMovieScope {
public:
    explicit ActiveMovieScope(CorePlayer& player) : m_player(player) {}
    ActiveMovieScope(CorePlayer& player, SecurityContext* context);
    ~ActiveMovieScope() { leave(); }
    ActiveMovieScope(const ActiveMovieScope&) = delete;
    ActiveMovieScope& operator=(const ActiveMovieScope&) = delete;

    void enter(SecurityContext* context);
    // The sandbox of the older-engine object's movie; nothing for null or
    // undefined, or without an older engine.
    void initForObject(ScriptAtom object);
    // The player acting on its own behalf: its settings context, with an
    // action context of its own, so that older-engine code it runs (the
    // settings store's) queues nothing on content's lists.
    void enterForPlayer();
    // Restores what enter found, the player's own action context first;
    // nothing when the scope did not enter.
    void leave();
    bool entered() const { return m_entered; }

private:
    CorePlayer& m_player;
    SecurityContext* m_savedCurrent = nullptr;
    SecurityContext* m_savedActing = nullptr;
    ActionContext* m_actionContext = nullptr;
    bool m_entered = false;
};

} // namespace coreplayer
