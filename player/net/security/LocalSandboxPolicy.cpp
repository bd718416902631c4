/*
 * Refuses a load between local-with-file and local-with-network content in either direction,
 * judged by both contexts' effective records; any other pair, two of the same type included, gets
 * 0.
 */
#include "player/net/security/LocalSandboxPolicy.h"

#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {

int32_t LocalSandboxPolicy::checkLoadedBy(const SecurityContext& requesting, const SecurityContext& loaded) const
{
    const int32_t a = requesting.sandboxType();
    const int32_t b = loaded.sandboxType();
    const bool fileAndNetwork = (a == kSandboxLocalWithFile && b == kSandboxLocalWithNetwork)
        || (a == kSandboxLocalWithNetwork && b == kSandboxLocalWithFile);
    return fileAndNetwork ? kLocalSandboxesApart : 0;
}

} // namespace coreplayer
