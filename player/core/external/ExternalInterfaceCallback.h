#pragma once

// One script function registered under a name for the container to call.
// A conservatively scanned root from the fixed-size allocator, so the
// closure it holds lives as long as the registration.

#include <optional>
#include <string>
#include <string_view>

#include "vm/gc/GCRoot.h"

namespace razuvez {
class ArrayObject;
class VmObject;
} // namespace razuvez

namespace coreplayer {

class CorePlayer;
class SecurityContext;

class ExternalInterfaceCallback final : public TVgc::GCRoot {
public:
    // The records of this engine; the older engine's answer 0.
    static constexpr int32_t kScriptVmKind = 1;

    ExternalInterfaceCallback(CorePlayer* player, std::string name, SecurityContext* context,
                              razuvez::VmObject* closure, bool hasNullCallback);
    ~ExternalInterfaceCallback() override;

    const std::string& name() const { return m_name; }
    SecurityContext* context() const { return m_context; }
    bool hasNullCallback() const { return m_hasNullCallback; }
    int32_t kind() const { return kScriptVmKind; }

    ExternalInterfaceCallback* next() const { return m_next; }
    void setNext(ExternalInterfaceCallback* next) { m_next = next; }
    ExternalInterfaceCallback*& nextLink() { return m_next; }

    // The closure called with the request and the arguments (or null), as
    // a container calls in; its answer as text, nothing for null.
    std::optional<std::string> invoke(std::string_view request, razuvez::ArrayObject* args);

private:
    CorePlayer* const m_player;
    const std::string m_name;
    SecurityContext* const m_context;
    // Counted.
    razuvez::VmObject* const m_closure;
    ExternalInterfaceCallback* m_next = nullptr;
    const bool m_hasNullCallback;
};

} // namespace coreplayer
