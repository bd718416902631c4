#pragma once

// The notice that tells the user content was kept from crossing between
// the local machine and the network, offered at most once per player. The
// user's one answer that matters opens the settings page where local
// content can be trusted; what the page decides reaches the player through
// the settings, never through the notice.

#include <cstdint>
#include <string>

namespace coreplayer {

class CorePlayer;

class LocalSecurityNotice {
public:
    enum State : int32_t { kNotShown = 0, kShowing = 1, kDone = 2 };
    // The platform's answer that asks for the settings page.
    static constexpr int32_t kAnswerOpenSettings = 2;

    explicit LocalSecurityNotice(CorePlayer& player) : m_player(player) {}
    LocalSecurityNotice(const LocalSecurityNotice&) = delete;
    LocalSecurityNotice& operator=(const LocalSecurityNotice&) = delete;

    // Content of the URL reached for the other (a host or a path; "<unknown>"
    // when it was never known) and was refused.
    void offer(const char* contentUrl, const char* otherText, bool otherIsLocal, int32_t contentVersion, int32_t otherVersion);
    State state() const { return m_state; }

    // "localSecPath" and "localSecPathTime" (UTC milliseconds) of the last
    // request for the settings page, kept until a settings store takes them.
    const std::string& localSecPath() const { return m_localSecPath; }
    double localSecPathTime() const { return m_localSecPathTime; }
    // The settings page for local security: a page for content authors when
    // the user may be asked to trust local content, else one for users.
    static std::string settingsPageUrl(bool forAuthors);

private:
    // Old content's notice: suppressed for good when the administrator
    // settled old local content, else only when the user may be asked.
    bool mayShowForOldContent();
    void openSecuritySettings(const std::string& contentPath);

    CorePlayer& m_player;
    State m_state = kNotShown;
    std::string m_localSecPath;
    double m_localSecPathTime = 0;
};

} // namespace coreplayer
