#pragma once

// A script function registered under a name for the container to call, by
// script VM code or by the older engine's. A conservatively scanned root
// from the fixed-size allocator, so the function it holds lives as long as
// the registration.

#include <optional>
#include <string>
#include <string_view>

#include "vm/gc/GCRoot.h"

namespace razuvez {
class ArrayObject;
}

namespace coreplayer {

class CorePlayer;
class ScriptPlayer;
class SecurityContext;

class ExternalCallback : public TVgc::GCRoot {
public:
    // What kind() answers.
    static constexpr int32_t kOlderEngineKind = 0;
    static constexpr int32_t kScriptVmKind = 1;

    ExternalCallback(CorePlayer* player, std::string name, SecurityContext* context);
    ~ExternalCallback() override = default;

    const std::string& name() const { return m_name; }
    SecurityContext* context() const { return m_context; }
    virtual int32_t kind() const = 0;
    // The movie whose older-engine code registered it; null for the script
    // VM's records.
    virtual const ScriptPlayer* movie() const { return nullptr; }

    ExternalCallback* next() const { return m_next; }
    void setNext(ExternalCallback* next) { m_next = next; }
    ExternalCallback*& nextLink() { return m_next; }

    // The function called as a container calls in; its answer as text,
    // nothing for none. Only the script VM's records take the arguments.
    virtual std::optional<std::string> invoke(std::string_view request, razuvez::ArrayObject* args) = 0;

protected:
    CorePlayer* player() const { return m_player; }

private:
    CorePlayer* const m_player;
    const std::string m_name;
    SecurityContext* const m_context;
    ExternalCallback* m_next = nullptr;
};

} // namespace coreplayer
