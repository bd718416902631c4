#pragma once

// The player's script-VM debugger: the VM calls its hooks, and it stops
// the player thread for the remote debugger's session at breakpoints,
// steps and stops on entry, sending where it stopped and its call stack;
// it reports exceptions to the debugger, announces new script files, and
// serves the requests that move a stop on (continue, steps) and place
// breakpoints. The core of a player in debugger mode has one from its
// construction, so that error messages carry their texts there; it acts
// only while a session is attached to it and debugging is enabled.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "player/core/vm/DebuggerHeldValues.h"
#include "player/core/vm/DebuggerWatches.h"

#include "player/core/debugger/DebuggerRequestHandler.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/exec/VmDebugger.h"

namespace razuvez {
class DebugSourceFile;
class Multiname;
class Namespace;
class String;
class Toplevel;
class Traits;
class TraitsBindings;
class VmObject;
}

namespace coreplayer {

class DataRecorder;
class DebuggerThreadGate;
class PlayerDebugger;

class PlayerVmDebugger final : public razuvez::VmDebugger, public DebuggerRequestHandler {
public:
    // Why the player stopped, as the debugger reads it.
    static constexpr int32_t kStopBreak = 1;
    static constexpr int32_t kStopNewScripts = 7;
    static constexpr uint32_t kNoFile = 0xffffffffu;
    // How long getters and setters the debugger runs may take, at first.
    static constexpr int32_t kGetterTimeLimitMs = 1500;
    static constexpr int32_t kSetterTimeLimitMs = 5000;

    // Flags of a variable record.
    static constexpr uint32_t kThrownText = 0x40000;
    static constexpr uint32_t kDynamicMember = 0x20000;
    static constexpr uint32_t kScopeClass = 0x4000000;
    static constexpr uint32_t kConstantSlot = 0x400004;
    static constexpr uint32_t kGetterMember = 0x80000;
    static constexpr uint32_t kSetterMember = 0x100000;
    static constexpr uint32_t kReadOnlyMember = 4;
    static constexpr uint32_t kStaticMember = 0x200000;
    // Flag bits of a get-variable request beyond those the request reader knows.
    static constexpr uint32_t kWithoutFunctions = 4;
    static constexpr uint32_t kWithClassHeaders = 8;
    // A listing follows at most this many prototypes.
    static constexpr int32_t kMaxPrototypeSteps = 256;
    // The runtime's stack overflow error class.
    static constexpr const char* kStackOverflowPackage = "zephyl.errors";
    static constexpr const char* kStackOverflowClass = "StackOverflowError";
    // Flag bit of a call request: construct rather than call.
    static constexpr uint32_t kCallConstructs = 1;
    // The operators the debugger evaluates.
    enum Operator : uint8_t { kOperatorIs = 0, kOperatorInstanceOf = 1, kOperatorIn = 2, kOperatorAs = 3 };

    explicit PlayerVmDebugger(razuvez::VmCore* core);
    ~PlayerVmDebugger() override;
    PlayerVmDebugger(const PlayerVmDebugger&) = delete;
    PlayerVmDebugger& operator=(const PlayerVmDebugger&) = delete;

    // The session it stops for and the gate whose thread it disarms while
    // stopped; null detaches. Debugging is enabled when the session holds
    // a movie's permission.
    void attachSession(PlayerDebugger* session, DebuggerThreadGate* gate);
    // The previous value.
    bool setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    bool stopped() const { return m_stopped; }

    // Only a line with code takes a breakpoint; clearing answers whether
    // one was set there.
    bool setBreakpoint(uint32_t fileId, int32_t line);
    bool clearBreakpoint(uint32_t fileId, int32_t line);
    // The script number the debugger knows a source file by.
    uint32_t fileIdOf(const razuvez::DebugSourceFile* file) const;

    bool filterException(razuvez::ExceptionRecord* record, bool willBeCaught) override;
    void enterDebugger() override;
    void methodEntered(razuvez::MethodEnv* env) override;
    void onPoolParsed(razuvez::PoolObject* pool) override;
    // A watched slot changed since the last stop.
    bool watchpointHit() override;
    void handleRequest(PlayerDebugger& session, uint32_t type, const std::vector<uint8_t>& payload) override;
    // "verbose" (the VM's verbose switches, all or none), "trace" (read
    // only) and "astrace" (set only): the trace level of script calls;
    // "getter_timeout" and "setter_timeout": the limits of code run for
    // the debugger.
    std::optional<std::string> optionValue(const std::string& name) const override;
    bool applyOption(PlayerDebugger& session, const std::string& name, const std::string& value) override;

    // ---- Inspection while stopped ----------------------------------------------
    // One record for the named value, then its members when asked for. A
    // parent id the debugger was not told of in this stop names nothing.
    void getVariable(DataRecorder& out, uint64_t parent, const std::string& name, uint32_t flags);
    // The frame's variables; an index past the last frame gives u32 -1.
    void getFrameVariables(DataRecorder& out, int32_t frameIndex);
    // A local or argument of the innermost frame, by its debug name; the
    // string "undefined" assigns nothing. Whether one was assigned.
    bool setFrameVariable(const std::string& name, razuvez::Atom value);
    // A variable record; objects and namespaces it names are held.
    void appendVariable(DataRecorder& out, uint64_t parent, std::string_view name, razuvez::Atom value,
                        uint32_t flags);
    const DebuggerHeldValues& heldValues() const { return *m_held; }

private:
    void sendStop();
    bool isStackOverflowError(razuvez::Atom value) const;
    void announceFiles(const std::vector<std::pair<razuvez::DebugSourceFile*, uint32_t>>& files,
                       uint32_t movieIndex);
    uint64_t movieOfRunningCode() const;
    void replyBreakpoint(bool set, uint32_t fileId, uint32_t line);
    razuvez::DebugSourceFile* fileWithId(uint32_t fileId) const;
    std::string typeNameOf(razuvez::Atom object);
    bool isFunction(razuvez::Atom value);
    razuvez::String* internName(const std::string& text);
    // The innermost frame's local or argument of that debug name.
    bool findFrameVariable(const std::string& name, razuvez::Atom& value);
    // Reads a public member, getters run; a thrown value gives its text.
    razuvez::Atom readMember(razuvez::Atom object, const std::string& name, uint32_t& flags);
    void listMembers(DataRecorder& out, uint64_t parent, razuvez::Atom object, bool withFunctions, bool headers);
    void listDeclaredMembers(DataRecorder& out, uint64_t parent, razuvez::VmObject* object, bool withFunctions,
                             bool headers, std::unordered_set<std::string>& written);
    void appendBinding(DataRecorder& out, uint64_t parent, razuvez::VmObject* holder,
                       razuvez::TraitsBindings& bindings, const razuvez::MultinameHashtable::Quad& quad,
                       bool withFunctions, uint32_t extraFlags, std::unordered_set<std::string>& written);
    void listStaticMembers(DataRecorder& out, uint64_t parent, razuvez::VmObject* object, bool withFunctions,
                           std::unordered_set<std::string>& written);
    void listXmlChildren(DataRecorder& out, uint64_t parent, razuvez::VmObject* xml, bool withFunctions,
                         std::unordered_set<std::string>& written);
    static std::vector<razuvez::VmObject*> classScopeChain(razuvez::VmObject* object);
    static bool isHiddenStatic(razuvez::VmObject* classObject, const razuvez::MultinameHashtable::Quad& quad);
    // Visit(class object, its bindings, quad) for each static member shown.
    template <typename Visit>
    void forEachStaticMember(razuvez::VmObject* object, Visit visit);
    razuvez::VmObject* holderOf(razuvez::VmObject* object, const std::string& name);
    void appendCodeMember(DataRecorder& out, uint64_t parent, const std::string& name, uint32_t flags, uint64_t id,
                          const std::string& typeName);
    std::string memberName(razuvez::Namespace* ns, razuvez::String* name);
    std::optional<razuvez::Multiname> memberMultiname(const std::string& text);
    template <typename Visit>
    void forEachDeclaredMember(razuvez::VmObject* object, Visit visit);
    // The same, told of each class before its members.
    template <typename BeginClass, typename Visit>
    void forEachDeclaredMember(razuvez::VmObject* object, BeginClass beginClass, Visit visit);
    void appendClassHeader(DataRecorder& out, uint64_t parent, razuvez::Traits* traits);
    std::optional<razuvez::Multiname> declaredMultiname(razuvez::VmObject* object, const std::string& name);
    std::optional<razuvez::Multiname> memberOf(razuvez::VmObject* object, const std::string& name);
    void serveGetVariable(PlayerDebugger& session, uint32_t type, const std::vector<uint8_t>& payload);
    void serveGetFrame(PlayerDebugger& session, const std::vector<uint8_t>& payload);
    void serveSetVariable(PlayerDebugger& session, const std::vector<uint8_t>& payload);
    bool writeMember(uint64_t parent, const std::string& name, razuvez::Atom value);
    void serveEvaluateOperator(PlayerDebugger& session, const std::vector<uint8_t>& payload);
    void serveCallFunction(PlayerDebugger& session, const std::vector<uint8_t>& payload);
    void serveWatch(PlayerDebugger& session, uint32_t type, const std::vector<uint8_t>& payload);
    DebuggerWatches::Result setWatch(uint64_t id, const std::string& name, uint16_t kind, uint16_t watchId);
    // argv[0] is the receiver's slot.
    razuvez::Atom callFunction(int32_t frameIndex, razuvez::Atom target, const std::string& name, int32_t argc,
                               razuvez::Atom* argv, bool construct, uint32_t& flags);
    using Evaluation = std::function<razuvez::Atom()>;
    razuvez::Atom runCatching(uint32_t& flags, const Evaluation& evaluate);
    razuvez::Atom evaluateGuarded(int32_t limitMs, uint32_t& flags, const Evaluation& evaluate);
    razuvez::Atom evaluateOperator(uint8_t op, razuvez::Atom left, razuvez::Atom right, uint32_t& flags);
    razuvez::Toplevel* toplevelFor(razuvez::Atom first, razuvez::Atom second);
    razuvez::Atom objectFromText(const std::string& text) const;
    // A value the debugger sends as (type, text).
    razuvez::Atom valueFromText(const std::string& type, const std::string& text);

    PlayerDebugger* m_session = nullptr;
    DebuggerThreadGate* m_gate = nullptr;
    bool m_enabled = false;
    bool m_stopped = false;
    // Source files as announced, with their script numbers; the debug
    // records of the base keep the files alive.
    std::vector<std::pair<razuvez::DebugSourceFile*, uint32_t>> m_files;
    std::optional<DebuggerHeldValues> m_held;
    std::optional<DebuggerWatches> m_watches;
    int32_t m_getterTimeLimitMs = kGetterTimeLimitMs;
    int32_t m_setterTimeLimitMs = kSetterTimeLimitMs;
};

} // namespace coreplayer
