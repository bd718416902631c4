/*
 * Answers whether a feature is switched off, whether a domain or local path is on an allow list,
 * and whether exception dialogs stay hidden. The feature queries hand one setting and the caller's
 * security context to a shared exemption test; the domain queries share one list search. The two
 * local trust queries take the settings lock and mark the trust lists as loaded, while the others
 * take no lock here.
 */
#include <cstring>

#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/ScopedLock.h"
#include "player/core/util/ZephylString.h"
#include "player/net/UrlText.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

namespace {

// Application content and trusted content are never barred.
bool barred(bool setting, const SecurityContext* context)
{
    if (!setting)
        return false;
    // Without a context no exemption can be shown, so a setting that is on applies.
    if (!context)
        return true;
    const SecurityDomainRecord* record = context->effectiveRecord();
    // A null record only rules out the sandbox exemption; a trusted domain still passes.
    return !(record && record->isApplicationSandbox()) && !context->isTrustedDomain();
}

bool listHolds(const std::vector<std::string>& list, const char* domain)
{
    if (!domain)
        return false;
    for (const std::string& entry : list) {
        if (compareNoCase(entry.c_str(), domain) == 0)
            return true;
    }
    return false;
}

// An entry names the path itself or a folder it lies in.
bool trusts(const std::vector<std::string>& list, const std::string& path)
{
    for (const std::string& entry : list) {
        if (path == entry)
            return true;
        // The slash test keeps /data/app from trusting /data/apple.swf, while /data/app/a.swf
        // passes; the size test keeps the index inside the path. Case counts here.
        if (entry.size() < path.size() && path.starts_with(entry) && path[entry.size()] == '/')
            return true;
    }
    return false;
}

constexpr int32_t kLocalPathTrusted = 3;

} // namespace

bool PlatformGlobals::isAVHardwareDisabled(const SecurityContext* context) const
{
    return barred(settings.avHardwareDisable, context);
}

bool PlatformGlobals::isLocalFileReadDisabled(const SecurityContext* context) const
{
    return barred(localFileReadDisable, context);
}

bool PlatformGlobals::isFileUploadDisabled(const SecurityContext* context) const
{
    return barred(settings.fileUploadDisable, context);
}

bool PlatformGlobals::isFileDownloadDisabled(const SecurityContext* context) const
{
    return barred(settings.fileDownloadDisable, context);
}

bool PlatformGlobals::isFullScreenDisabled(const SecurityContext* context) const
{
    return barred(settings.fullScreenDisable, context);
}

bool PlatformGlobals::isFullScreenInteractiveDisabled(const SecurityContext* context) const
{
    return barred(settings.fullScreenInteractiveDisable, context);
}

bool PlatformGlobals::isDeviceFontEnumerationDisabled(const SecurityContext* context) const
{
    return barred(settings.disableDeviceFontEnumeration, context);
}

bool PlatformGlobals::isUploadDomainEnabled(const char* domain) const
{
    return listHolds(settings.uploadDomains, domain);
}

bool PlatformGlobals::isDownloadDomainEnabled(const char* domain) const
{
    return listHolds(settings.downloadDomains, domain);
}

bool PlatformGlobals::shouldSuppressExceptionDialogs(const razuvez::VmCore* callerCore) const
{
    return suppressDebuggerExceptionDialogs || (callerCore && callerCore->debugger());
}

int32_t PlatformGlobals::isLocalPathTrusted(const char* urlOrPath)
{
    ScopedLock hold(m_settingsLock);
    settings.trustListsLoaded = true;
    if (!urlOrPath)
        return 0;
    std::string path = urlOrPath;
    // The lists are compared with paths, so a file URL is converted first, and one that cannot be
    // converted is not trusted. Other text is compared as given.
    if (startsWithNoCase(urlOrPath, "file://")) {
        ZephylString native;
        if (!fileUrlToPath(nullptr, urlOrPath, &native, false, true))
            return 0;
        path = native.text();
    }
    if (trusts(settings.adminTrustedPaths, path))
        return kLocalPathTrusted;
    // User entries count only while allowUserLocalTrust is on; the entries of adminTrustedPaths do
    // not depend on it.
    if (settings.allowUserLocalTrust && trusts(settings.userTrustedPaths, path))
        return kLocalPathTrusted;
    return 0;
}

uint8_t PlatformGlobals::localTrustAnswer()
{
    ScopedLock hold(m_settingsLock);
    settings.trustListsLoaded = true;
    return settings.localTrustAnswer;
}

} // namespace coreplayer
