#pragma once

// The borrowed seams the player reaches its debugger and its policy files
// through, each set by its owner and null while there is none: the policy
// files' checks, the attached debugger's console, its gate (none while no
// session can stop the player) and its reader of debug information, and the
// policy-file manager the loaders hand what they received. With them, whether
// the debugger holds the player: the script time limit stands still
// meanwhile, and when the halt paused it, only the halt's end resumes it
// (CorePlayer::setDebuggerHalted).

namespace coreplayer {

class DebugInfoReader;
class DebuggerConsole;
class DebuggerGate;
class PolicyFileChecks;
class PolicyResponseSink;

struct PlayerSeams {
    PolicyFileChecks* policyFileChecks = nullptr;
    PolicyResponseSink* policyResponseSink = nullptr;
    DebuggerConsole* debuggerConsole = nullptr;
    DebuggerGate* debuggerGate = nullptr;
    DebugInfoReader* debugInfoReader = nullptr;
    bool debuggerHalted = false;
    // A session connected, debug information arrived or the script VM's
    // debugger asked: the next safe point stops.
    bool debuggerStopRequested = false;
    bool haltPausedScriptTimer = false;
};

} // namespace coreplayer
