#pragma once

// What the application's and the runtime's sandbox policies read of the
// running application.

#include <optional>
#include <string>

namespace coreplayer {

class SandboxPolicyHost {
public:
    virtual ~SandboxPolicyHost() = default;
    // The domain text of the native application object; none without one.
    virtual std::optional<std::string> applicationDomainText() = 0;
    // Its storage folder, a path ending in "Local Store".
    virtual std::string applicationStorageFolder() = 0;
    // Empty when absent.
    virtual std::string applicationId() = 0;
    virtual std::string publisherId() = 0;
    virtual bool tearingDown() = 0;
};

} // namespace coreplayer
