/*
 * Ties a movie to the code context its scripts run in, adding an API version and the movie to what
 * the VM's context holds. The context is allocated on the collector's heap through create.
 */
#include "player/core/vm/PlayerCodeContext.h"

#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"

namespace coreplayer {

PlayerCodeContext* PlayerCodeContext::create(TVgc::GC* gc, razuvez::DomainEnv* domainEnv, int32_t apiVersion,
                                             PlayerCompatibilityFlags* flags, PlayerMovie* movie)
{
    return new (gc) PlayerCodeContext(gc, domainEnv, apiVersion, flags, movie);
}

PlayerCodeContext::PlayerCodeContext(TVgc::GC* gc, razuvez::DomainEnv* domainEnv, int32_t apiVersion,
                                     PlayerCompatibilityFlags* flags, PlayerMovie* movie)
    : CodeContext(gc, domainEnv, flags), m_apiVersion(apiVersion), m_movie(movie)
{
}

PlayerCompatibilityFlags* PlayerCodeContext::playerFlags() const
{
    // The cast holds because the constructor accepts no other kind of flags.
    return static_cast<PlayerCompatibilityFlags*>(compatibilityFlags());
}

SecurityContext* PlayerCodeContext::securityContext() const
{
    return m_movie ? m_movie->securityContext() : nullptr;
}

} // namespace coreplayer
