#pragma once

// Whether the code running now may keep local shared objects at all.
// Privileged content always may; for the rest the administrator's choice
// on storage by other domains wins over the user's setting, and only when
// neither says anything does the platform decide.

namespace coreplayer {

class CorePlayer;
class SecurityContext;

// context: the security context of the code running now, null for none.
bool localStorageAllowed(CorePlayer& player, const SecurityContext* context, bool platformDefault = false);

} // namespace coreplayer
