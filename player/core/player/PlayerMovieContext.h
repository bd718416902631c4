#pragma once

// Which movies the code running now belongs to: the one whose version and
// rules govern the older engine's look-ups and the one whose data holds the
// code it runs (null when unset; a MovieContextScope sets both for a call,
// and CorePlayer::forgetMovieContext moves them off a movie that goes), and
// whether the older engine is building its global object, code run meanwhile
// belonging to no movie.

namespace coreplayer {

class ScriptPlayer;

struct PlayerMovieContext {
    ScriptPlayer* currentMovie = nullptr;
    ScriptPlayer* codeMovie = nullptr;
    bool buildingLegacyGlobals = false;
};

} // namespace coreplayer
