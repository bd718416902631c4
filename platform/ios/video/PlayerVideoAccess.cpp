/*
 * Answers questions about one player and stops touching it once it has been torn down. Each method
 * tests the torn-down flag before it uses the player reference, because that reference dangles
 * after a teardown. Only the entry method sets the flag, and it is never reset. The const queries
 * report the flag's effect as false, zero or an empty string.
 */
#include "platform/ios/video/PlayerVideoAccess.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/util/ZephylString.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/UrlText.h"
#include "vm/core/CompatibilityFlags.h"

namespace vyr {

bool PlayerVideoAccess::enterPlayer(const std::function<void()>& body)
{
    // Asked before the guard runs, since afterwards the player may be deleted and can't be asked.
    // If teardown was pending, the next call stops at the test above.
    if (m_tornDown)
        return false;
    // The guard deletes a player pending teardown instead of entering it.
    m_tornDown = m_player.isTeardownPending();
    // The guard takes a plain function and a void pointer, so the body travels as the context. The
    // const cast only fits that signature; the lambda restores const before calling.
    return coreplayer::PlayerEntryGuard::run(m_player, [](coreplayer::CorePlayer&, void* context) {
        (*static_cast<const std::function<void()>*>(context))();
    }, const_cast<std::function<void()>*>(&body));
}

bool PlayerVideoAccess::bufferFullWhenLikelyToKeepUp() const
{
    if (m_tornDown)
        return false;
    coreplayer::PlayerVmCore* core = m_player.vmCore();
    const razuvez::CompatibilityFlags* flags = core ? core->currentContextFlags() : nullptr;
    return flags && flags->hasByteFlag(kBufferFullWhenLikelyByteFlag);
}

bool PlayerVideoAccess::mainMovieFromMakerDomain() const { return !m_tornDown && m_player.isMainMovieFromMakerDomain(); }

int32_t PlayerVideoAccess::swfVersion() const { return m_tornDown ? 0 : m_player.currentSwfVersion(); }

std::string PlayerVideoAccess::applicationFilePath(const std::string& url,
                                                   const coreplayer::SecurityContext* caller) const
{
    if (m_tornDown)
        return {};
    coreplayer::PlayerVmCore* core = m_player.vmCore();
    coreplayer::RuntimeHost* host = core ? core->appHost() : nullptr;
    // The order matters: a null host or caller ends the chain before either is used, and access is
    // checked only for application URLs.
    if (!host || !host->isApplicationUrl(url) || !caller
        || m_player.checkUrlAccess(url.c_str(), caller, coreplayer::CorePlayer::kAccessData, false)
               != coreplayer::CorePlayer::kUrlAccessAllowed)
        return {};
    coreplayer::ZephylString path;
    if (!coreplayer::fileUrlToPath(host, url.c_str(), &path, false, true) || !path.text())
        return {};
    return path.text();
}

} // namespace vyr
