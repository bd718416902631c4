#pragma once

// The commands a movie's script offers the telemetry peer: for each name,
// the Function that serves it and the security context of the code that
// registered it, both kept alive while registered. A peer's call runs the
// Function on the player's thread with the request's parameters as an
// Array (or null); its result, or the error it raised, is the reply.

#include <map>
#include <string>
#include <vector>

#include "vm/core/Atom.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class PlayerToplevel;
class SecurityContext;
struct TelemetryCommandCall;

class TelemetryScriptCommands : public TVgc::GCRoot {
public:
    // An error that is not an Error object answers this code and text.
    static constexpr int32_t kUnknownErrorCode = -1;
    static constexpr const char* kUnknownErrorMessage = "Unknown error";

    explicit TelemetryScriptCommands(TVgc::GC* gc) : GCRoot(gc, Tracing::Exact) {}
    ~TelemetryScriptCommands() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // A name registered before keeps its first handler.
    void add(const std::string& name, razuvez::VmObject* handler, SecurityContext* owner);
    void remove(const std::string& name);
    razuvez::VmObject* handler(const std::string& name) const;
    SecurityContext* owner(const std::string& name) const;
    std::vector<std::string> names() const;

    // Calls the handler inside a script exception frame, in the toplevel's
    // world, and replies when the request wants a reply.
    static void run(razuvez::VmObject* handler, PlayerToplevel* toplevel, TelemetryCommandCall& call);

private:
    struct Entry {
        razuvez::VmObject* handler = nullptr;
        SecurityContext* owner = nullptr;
    };

    std::map<std::string, Entry> m_entries;
};

} // namespace coreplayer
