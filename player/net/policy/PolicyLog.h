#pragma once

// Where the policy code's messages go: the message id ("IDS_CONSOLE_..."),
// whether it is an error or a warning, and its arguments in order. The
// policy-file manager routes them to the console, the policy log and the
// debugger as the player's switches say.

#include <string>
#include <vector>

namespace coreplayer {

struct PolicyMessage {
    const char* id;
    bool error;
    std::vector<std::string> arguments;
};

class PolicyLog {
public:
    virtual ~PolicyLog() = default;
    virtual void policyMessage(const PolicyMessage& message) = 0;
};

} // namespace coreplayer
