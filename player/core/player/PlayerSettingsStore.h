#pragma once

// The player's settings store as the player's lifecycle sees it; the local
// persistence implements it. The player owns the store it is given and
// deletes it at its teardown.

namespace coreplayer {

class PlayerSettingsStore {
public:
    virtual ~PlayerSettingsStore() = default;
    // The player's reset: every value goes, the next read makes the
    // defaults again.
    virtual void releaseValues() = 0;
};

} // namespace coreplayer
