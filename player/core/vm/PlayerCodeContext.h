#pragma once

// The code context of one movie: its domain, the compatibility behaviours of
// its API version, and the movie itself, so that natives know which movie and
// player are calling.

#include <cstdint>

#include "vm/core/CodeContext.h"

namespace razuvez {
class DomainEnv;
}

namespace coreplayer {

class PlayerCompatibilityFlags;
class PlayerMovie;
class SecurityContext;

class PlayerCodeContext : public razuvez::CodeContext {
public:
    static PlayerCodeContext* create(TVgc::GC* gc, razuvez::DomainEnv* domainEnv, int32_t apiVersion,
                                     PlayerCompatibilityFlags* flags, PlayerMovie* movie);

    static PlayerCodeContext* from(razuvez::CodeContext* context) { return static_cast<PlayerCodeContext*>(context); }

    // The API version index the movie's code sees names of.
    int32_t apiVersion() const { return m_apiVersion; }
    PlayerCompatibilityFlags* playerFlags() const;
    // The movie holds its code contexts, so it outlives them.
    PlayerMovie* movie() const { return m_movie; }
    // The movie's, asked each time: a movie's sandbox may come after its code.
    // Null for code of no movie.
    SecurityContext* securityContext() const;

private:
    PlayerCodeContext(TVgc::GC* gc, razuvez::DomainEnv* domainEnv, int32_t apiVersion,
                      PlayerCompatibilityFlags* flags, PlayerMovie* movie);

    int32_t m_apiVersion;
    PlayerMovie* m_movie;
};

} // namespace coreplayer
