#pragma once

// A script VM function registered under a name for the container to call.

#include "player/core/external/ExternalCallback.h"

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class ExternalInterfaceCallback final : public ExternalCallback {
public:
    ExternalInterfaceCallback(CorePlayer* player, std::string name, SecurityContext* context,
                              razuvez::VmObject* closure, bool hasNullCallback);
    ~ExternalInterfaceCallback() override;

    bool hasNullCallback() const { return m_hasNullCallback; }
    int32_t kind() const override { return kScriptVmKind; }

    // The closure called with the request and the arguments (or null), as
    // a container calls in; its answer as text, nothing for null.
    std::optional<std::string> invoke(std::string_view request, razuvez::ArrayObject* args) override;

private:
    // Counted.
    razuvez::VmObject* const m_closure;
    const bool m_hasNullCallback;
};

} // namespace coreplayer
