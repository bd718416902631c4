#pragma once

// Whether the code running now may use local shared objects of domains
// other than its own: privileged content may, the administrator's setting
// may allow it for everyone, and otherwise the platform decides, which on
// the phone keeps each application's storage to itself.

namespace coreplayer {

class CorePlayer;
class SecurityContext;

// context: the security context of the code running now, null for none.
bool allowThirdPartyLsoAccess(CorePlayer& player, const SecurityContext* context, bool platformDefault = false);

} // namespace coreplayer
