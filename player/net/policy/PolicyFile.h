#pragma once

// One cross-domain policy file the player fetched or was pointed to: a URL
// file ("/crossdomain.xml" or another a script named) or a socket file
// served by a host's socket policy server. It keeps where it came from,
// how far its fetch got, the checks that wait for it and, once read, its
// document's grants.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/net/policy/PolicyDocument.h"

namespace coreplayer {

class PolicyCheckRequest;
class SocketPolicyFetcher;

class PolicyFile {
public:
    enum State : int32_t {
        kNew = 0,
        // Fetching, or read and waiting for the host's master file.
        kFetching = 1,
        // Discarded ten seconds after the failure, so that a later check
        // fetches it again.
        kFailed = 2,
        kRejected = 3,
        kSuperseded = 4,
        // A socket file read; usable at the next service pass.
        kSocketRead = 5,
        kUsable = 6,
    };

    PolicyFile(std::string requestedUrl, bool isSocket);
    ~PolicyFile();

    bool pending() const { return state == kNew || state == kFetching || state == kSocketRead; }
    bool hasUrl(const std::string& url) const;
    // Whether the target URL, brought to the comparison form, lies below
    // the file's scope.
    bool covers(const std::string& target) const;

    int32_t state = kNew;
    bool isSocket;
    bool isMaster = false;
    // Named by a script rather than looked up for a check: its failures
    // log as errors.
    bool isExplicit = false;
    std::string requestedUrl;
    std::string finalUrl;
    std::string scope;
    // Socket files: "tlssocket://" and the host.
    std::string tlsScope;
    std::string contentType;
    // The key of the host's meta-policies and master (PolicyFileManager).
    std::string hostKey;
    // Socket files: host, port served from, the peer's canonical address.
    std::string host;
    int32_t port = 0;
    std::string address;
    std::unique_ptr<SocketPolicyFetcher> fetch;
    bool timeoutEnabled = false;
    bool timedOut = false;
    int32_t startTime = 0;
    int32_t failTime = 0;
    std::vector<PolicyCheckRequest*> waitingRequests;
    std::vector<PolicyFile*> waitingFiles;
    std::unique_ptr<PolicyDocument> document;
};

} // namespace coreplayer
