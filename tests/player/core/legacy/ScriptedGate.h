/*
 * Stands in for the real debugger gate: queries return public fields, while the calls that act or
 * wait append a line to the journal, so a test can compare the exact sequence.
 */
#pragma once

// A debugger gate whose state a test sets; it journals what the player asks.

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/player/DebuggerGate.h"

namespace coreplayer {

class ScriptedGate : public DebuggerGate {
public:
    void poll() override { journal.push_back("poll"); }
    bool sessionConnected() const override { return connected; }
    bool active() const override { return running; }
    bool gateMode() const override { return inGateMode; }
    void hold(bool held) override { journal.push_back(held ? "hold" : "let go"); }
    bool onGateThread() const override { return gateThread; }
    bool insideOwnCall() const override { return ownCall; }
    bool holdsCallsOfThisThread() const override { return holdsCalls; }
    // Never blocks; the resume value goes into the journal, so resume 1 leaves "wait 1", and the
    // answer is whatever the test put in reply.
    int32_t safePoint(int32_t resume) override
    {
        journal.push_back("wait " + std::to_string(resume));
        return reply;
    }
    // Ignores reply and always answers kQuit, so a held player is told to quit at once.
    int32_t waitForRelease() override
    {
        journal.push_back("held");
        return kQuit;
    }

    bool connected = false;
    bool running = true;
    bool inGateMode = false;
    bool gateThread = false;
    bool ownCall = false;
    bool holdsCalls = false;
    // What a safe point's wait answers.
    int32_t reply = 77;
    std::vector<std::string> journal;
};

} // namespace coreplayer
