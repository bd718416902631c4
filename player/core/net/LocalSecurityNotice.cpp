/*
 * Decides whether a refused access is shown to the user, shows it as a modal notice, and opens the
 * settings page if the answer asks for it. offer passes its gates in order: state and
 * userActionFlag2, the rule for old content, then the worker test. m_state only moves forward, and
 * once it has left kNotShown every later offer returns at once. A gate that leaves it alone lets a
 * later offer try again.
 */
#include "player/core/net/LocalSecurityNotice.h"

#include <chrono>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/ZephylString.h"
#include "player/net/UrlText.h"
#include "player/net/security/SecurityContextTable.h"

namespace coreplayer {

namespace {

constexpr const char* kUnknownUrl = "<unknown>";
constexpr int32_t kLastOldVersion = 7;
constexpr int32_t kLegacyActionRefuse = 2;

// A file URL is shown as the path it names; anything else as it stands.
std::string displayedText(const char* text)
{
    ZephylString path;
    if (fileUrlToPath(nullptr, text, &path, false, true) && path.text())
        return path.text();
    return text;
}

double utcMilliseconds()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return double(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

} // namespace

std::string LocalSecurityNotice::settingsPageUrl(bool forAuthors)
{
    return std::string(SecurityContextTable::kSettingsSiteUrl) + "en/local_security_" + (forAuthors ? "author" : "user");
}

void LocalSecurityNotice::offer(const char* contentUrl, const char* otherText, bool otherIsLocal, int32_t contentVersion,
    int32_t otherVersion)
{
    if (m_state != kNotShown || !m_player.userActions().userActionFlag2)
        return;
    // Both versions must be 7 or lower for the old rule to apply; 7 against 8 skips it.
    if (contentVersion <= kLastOldVersion && otherVersion <= kLastOldVersion && !mayShowForOldContent())
        return;
    // Only the main player speaks to the user; a worker's refusals stay silent.
    if (m_player.isWorkerPlayer()) {
        m_state = kDone;
        return;
    }
    const std::string content = displayedText(contentUrl ? contentUrl : "");
    const char* other = otherText ? otherText : kUnknownUrl;
    const std::string shownOther = otherIsLocal && !equalsNoCase(other, kUnknownUrl) ? displayedText(other) : std::string(other);
    // Set before the modal call, so that an offer made while the notice is up returns at the first
    // test.
    m_state = kShowing;
    m_player.beginModal();
    const int32_t answer = m_player.showLocalSecurityNotice(content.c_str(), shownOther.c_str(), otherIsLocal);
    m_player.endModal();
    if (answer == kAnswerOpenSettings)
        openSecuritySettings(content);
    m_state = kDone;
}

bool LocalSecurityNotice::mayShowForOldContent()
{
    // This refusal is final because it sets kDone; a false mayAskLocalTrust below leaves the state
    // open for a later offer.
    if (m_player.globals()->localFileLegacyAction == kLegacyActionRefuse) {
        m_state = kDone;
        return false;
    }
    return m_player.globals()->mayAskLocalTrust;
}

void LocalSecurityNotice::openSecuritySettings(const std::string& contentPath)
{
    // Keeps the displayed form of the content's URL, a plain path for a file URL, and records it
    // before navigating.
    m_localSecPath = contentPath;
    m_localSecPathTime = utcMilliseconds();
    m_player.navigateToUrl(settingsPageUrl(m_player.globals()->mayAskLocalTrust).c_str(), "_blank", nullptr, 0, nullptr);
}

} // namespace coreplayer
