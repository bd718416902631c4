#pragma once

// The policy check a script API stream asks before its transfer: for the
// sandbox that asks, of a target, with what the request carries (data, the
// names of its own headers). The answer reaches the stream's client again
// through the stream's id, so a client that let its stream go meanwhile
// hears nothing.

#include <string>
#include <vector>

#include "player/core/net/PolicyCheckRequest.h"

namespace coreplayer {
class CorePlayer;
class SecurityContext;
class URLStream;
class URLStreamClient;
} // namespace coreplayer

namespace coreplayer::api {

class StreamPolicyCheck {
public:
    struct Question {
        SecurityContext* context = nullptr;
        const char* target = "";
        bool dataNeed = true;
        // The request's own headers; none asks no header permission.
        std::vector<std::string> headerNames;
        // Refusals the check itself reports nowhere.
        bool quiet = false;
    };

    // A transfer's check before it starts: of its data (an upload), or of
    // the request's own headers by name.
    static Question beforeTransfer(SecurityContext* context, const std::string& target, bool headersCheck,
                                   const std::vector<std::string>& headerNames);

    static void ask(CorePlayer& player, const URLStream& stream, Question question,
                    PolicyCheckRequest::Completion done);
    // The client of the stream the check was asked for; null once that
    // stream closed or went.
    static URLStreamClient* clientOf(const PolicyCheckRequest& check);
    // The names of a request's header lines; empty without any.
    static std::vector<std::string> headerNamesOf(const std::string& headerBlock);
};

} // namespace coreplayer::api
