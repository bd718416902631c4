/*
 * Answers whether the settings refuse a sandbox local reading, an upload or a download. Reading
 * depends on one setting, while a transfer is refused only when it is disabled and the sandbox's
 * domain is not on the list for that direction.
 */
#include "player/net/file/FileTransferRules.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityUrls.h"

namespace coreplayer {

namespace {

// Without a context or a URL text the domain is worked out from an empty string, and a null domain
// text is looked up as "".
bool domainListed(const CorePlayer& player, const SecurityContext* context, bool upload)
{
    const char* url = context ? context->url().url().text() : nullptr;
    const ZephylString domain = urlSecurityDomain(url ? url : "", false);
    const char* text = domain.text() ? domain.text() : "";
    const PlatformGlobals& globals = *player.globals();
    return upload ? globals.isUploadDomainEnabled(text) : globals.isDownloadDomainEnabled(text);
}

} // namespace

bool FileTransferRules::readingRefused(const CorePlayer& player, const SecurityContext* context)
{
    return player.globals()->isLocalFileReadDisabled(context);
}

bool FileTransferRules::uploadRefused(const CorePlayer& player, const SecurityContext* context)
{
    return player.globals()->isFileUploadDisabled(context) && !domainListed(player, context, true);
}

bool FileTransferRules::downloadRefused(const CorePlayer& player, const SecurityContext* context)
{
    return player.globals()->isFileDownloadDisabled(context) && !domainListed(player, context, false);
}

} // namespace coreplayer
