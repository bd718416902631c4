#pragma once

// The sandbox questions of the sound natives: who calls, whether the caller
// may reach a sound's content or the stage owner, and the SecurityErrors
// that name both sides when it may not.

namespace razuvez {
class MethodEnv;
}

namespace coreplayer {
class CorePlayer;
class SecurityContext;
class PlayerMovie;
} // namespace coreplayer

namespace coreplayer::api {

class SoundAccess {
public:
    // The sandbox of the calling code; null outside script.
    static SecurityContext* caller(razuvez::MethodEnv* env);
    // The movie of the calling code; null outside script.
    static PlayerMovie* callerMovie(razuvez::MethodEnv* env);
    static CorePlayer* player(razuvez::MethodEnv* env);
    // SecurityError 2047 naming the operation and both URLs unless the
    // caller may reach the content; content of no sandbox is open to all.
    static void requireContentAccess(const SecurityContext* content, const char* operation, razuvez::MethodEnv* env);
    // SecurityError 2070 naming both URLs unless the caller may reach the
    // sandbox of the main movie.
    static void requireStageOwnerAccess(razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
