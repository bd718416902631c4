#pragma once

// Who asks for a load and why: the requesting sandbox and the purpose that
// the redirect rules and the policy checks go by. A root of the player's
// collector, so that the context it names stays while a load holds it.

#include <cstdint>

#include "vm/gc/GCRoot.h"

namespace coreplayer {

class CorePlayer;
class SecurityContext;

class UrlStreamSecurity : public TVgc::GCRoot {
public:
    enum Purpose : int32_t {
        kDataLoad = 1,
        kMovieLoad = 2,
        kClipLoaderLoad = 3,
        kObjectDataLoad = 4,
    };

    UrlStreamSecurity(CorePlayer* player, SecurityContext* context, int32_t purpose);

    CorePlayer* player() const { return m_player; }
    SecurityContext* context() const { return m_context; }
    int32_t purpose() const { return m_purpose; }
    bool isDataLoad() const { return m_purpose == kDataLoad || m_purpose == kObjectDataLoad; }

private:
    CorePlayer* m_player;
    SecurityContext* m_context;
    int32_t m_purpose;
};

} // namespace coreplayer
