#pragma once

// Opened by the handlers of the user's own input while they dispatch it:
// what script does meanwhile acts for the user, so its navigations count as
// user-initiated and its contexts as trusted. Nested scopes leave the state
// as they found it.

namespace coreplayer {

class CorePlayer;

class UserEventScope {
public:
    // A null player (a view without one) changes nothing.
    explicit UserEventScope(CorePlayer* player);
    ~UserEventScope();
    UserEventScope(const UserEventScope&) = delete;
    UserEventScope& operator=(const UserEventScope&) = delete;

private:
    CorePlayer* m_player;
    bool m_saved = false;
};

} // namespace coreplayer
