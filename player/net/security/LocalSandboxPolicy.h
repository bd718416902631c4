#pragma once

// The local sandboxes' policy: the ordinary rules, except that content of
// the local-with-file and local-with-network sandboxes never loads the other.

#include "player/net/security/SandboxPolicy.h"

namespace coreplayer {

class LocalSandboxPolicy : public SandboxPolicy {
public:
    static constexpr int32_t kLocalSandboxesApart = 2140;

    int32_t checkLoadedBy(const SecurityContext& requesting, const SecurityContext& loaded) const override;
};

} // namespace coreplayer
