#pragma once

// The player's signed-library cache as the player's lifecycle sees it; the
// local persistence implements it. The player owns the cache it is given
// and deletes it at its teardown.

namespace coreplayer {

class PlayerLibraryCache {
public:
    virtual ~PlayerLibraryCache() = default;
};

} // namespace coreplayer
