#pragma once

// Whether the code running now may keep local shared objects at all, and
// whether it may use those of third parties. Privileged content always
// may; for the rest the administrator's choice on storage by other domains
// comes before the user's setting, and the platform decides last.

namespace coreplayer {

class CorePlayer;
class SecurityContext;

// context: the security context of the code running now, null for none.
bool localStorageAllowed(CorePlayer& player, const SecurityContext* context, bool platformDefault = false);
// Here the administrator's refusal and a user's "no" only leave the answer
// to the platform, which on the phone keeps each application's storage to
// itself.
bool allowThirdPartyLsoAccess(CorePlayer& player, const SecurityContext* context, bool platformDefault = false);

} // namespace coreplayer
