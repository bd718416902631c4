#pragma once

// The player's cross-domain policy files: every file it fetched or a script
// pointed it to, the socket policy locations scripts registered, the
// meta-policies of each target host, and the answers to the access checks
// the stream authorisation hands over. URL files are fetched through the
// player's own requests, socket files from the host's socket policy server;
// a check waits on the file that can decide it. Everything runs on the
// player thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/core/net/PolicyFileChecks.h"
#include "player/net/policy/PolicyDocument.h"
#include "player/net/policy/PolicyFile.h"
#include "player/net/policy/PolicyLog.h"
#include "player/net/policy/SocketPolicyReply.h"
#include "player/swf/LoadSinks.h"

namespace coreplayer {

class CorePlayer;

class PolicyFileManager final : public PolicyFileChecks, public PolicyResponseSink, public PolicyLog {
public:
    enum Severity : int32_t { kInfo = 0, kWarning = 2, kError = 3 };
    static constexpr int32_t kDefaultMasterPort = 843;
    static constexpr int32_t kSocketFetchLimitMs = 3000;
    static constexpr int32_t kFailedFileLifeMs = 9999;
    static constexpr int32_t kSocketFetchesInFlight = 2;

    explicit PolicyFileManager(CorePlayer& player);
    ~PolicyFileManager() override;

    // Every file and every registered location goes (the player's teardown).
    void clear();
    // One pass per frame: fetches new files, times socket fetches out and
    // makes read socket files usable.
    void service();

    void checkPolicyAccess(PolicyCheckRequest& request) override;
    void loadPolicyFile(const char* url, SecurityContext* acting) override;
    void checkPolicyResponseHeaders(const char* requestedUrl, const char* finalUrl, bool loaded, const char* bytes,
                                    int32_t length, const HttpHeaders* headers) override;
    void addSocketPolicyLocation(const std::string& host, int32_t port, bool tls);

    // The port socket policy servers answer master files on.
    int32_t masterPort() const { return m_masterPort; }
    void setMasterPort(int32_t port) { m_masterPort = port; }

    // The line goes to the error output (warnings and errors, with error
    // reporting on), the policy log file (with it on) and the debugger
    // (warnings and errors), user information left out of every URL.
    void log(int32_t severity, const char* messageId, std::vector<std::string> arguments = {});
    void policyMessage(const PolicyMessage& message) override;

    const std::vector<std::unique_ptr<PolicyFile>>& files() const { return m_files; }

private:
    struct MetaPolicyPair {
        MetaPolicy value = kMetaPolicyUnset;
        int32_t source = 0;
    };
    // What a target host keeps across its files.
    struct PolicyHost {
        MetaPolicyPair url;
        MetaPolicyPair socket;
        std::string socketAddress;
        PolicyFile* master = nullptr;
    };
    // The parts of a check the decision reads.
    struct CheckTarget;

    PolicyHost& hostOf(const std::string& key) { return m_hosts[key]; }
    PolicyFile* addFile(std::string url, bool isSocket);
    PolicyFile* findFile(const std::string& url, bool socketOnly) const;
    void discardFile(PolicyFile* file);
    void discardOldFailures();

    void startFetch(PolicyFile& file);
    void startSocketFetch(PolicyFile& file);
    void timeOutSocketFetch(PolicyFile& file);
    void onSocketConnected(PolicyFile& file, const std::string& address);
    void onSocketPolicyResponse(PolicyFile* file, SocketPolicyReply::Outcome outcome);
    void settleSocketFile(PolicyFile& file, SocketPolicyReply::Outcome outcome, const std::string& text);
    void failSocketFile(PolicyFile& file, SocketPolicyReply::Outcome outcome);

    void readMetaPolicyHeaders(PolicyFile& file, const HttpHeaders* headers, bool& noneThisResponse);
    int32_t stateOfLoadedFile(PolicyFile& file, const std::string& requested, bool noneThisResponse,
                              const HttpHeaders* headers, const char* bytes, int32_t length);
    bool parseDocument(PolicyFile& file, const std::string& text);
    void applySiteControl(PolicyFile& file);
    bool waitsOnMaster(PolicyFile& file);
    void finishFile(PolicyFile& file);
    bool passesMetaPolicy(PolicyFile& file);
    void answerWaiting(PolicyFile& file);

    void decide(PolicyCheckRequest& request, CheckTarget& target);
    PolicyFile* addExpectedFile(const CheckTarget& target);
    bool prepareSocketCheck(PolicyCheckRequest& request, CheckTarget& target);
    bool grantedBy(const PolicyFile& file, const PolicyCheckRequest& request, const CheckTarget& target,
                   bool& dataGranted, bool& headersGranted) const;
    void refuseSocket(PolicyCheckRequest& request, const CheckTarget& target, bool coveredWithoutGrant);
    void refuseOrAsk(PolicyCheckRequest& request, const CheckTarget& target, bool coveredWithoutGrant);
    void waitOn(PolicyFile& file, PolicyCheckRequest& request);
    void allow(PolicyCheckRequest& request, const CheckTarget& target, const PolicyFile& file);
    void deny(PolicyCheckRequest& request, const char* messageId, std::vector<std::string> arguments);

    void appendToLogFile(const std::string& line);

    CorePlayer& m_player;
    std::vector<std::unique_ptr<PolicyFile>> m_files;
    // Registered "xmlsocket://" and "tlssocket://" locations: URL, host, port.
    struct SocketLocation {
        std::string url;
        std::string host;
        int32_t port;
    };
    std::vector<SocketLocation> m_locations;
    std::map<std::string, PolicyHost> m_hosts;
    int32_t m_socketFetches = 0;
    int32_t m_masterPort = kDefaultMasterPort;
    bool m_missingHeadersLogged = false;
    bool m_dataReasonLogged = false;
    bool m_headersReasonLogged = false;
};

} // namespace coreplayer
