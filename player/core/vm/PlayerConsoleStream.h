#pragma once

// The sink behind a player's VM core console: it gathers what the core
// writes into lines and hands each completed line (at a newline) to the
// player's trace output. A NUL ends a write early.

#include <cstddef>
#include <string>

#include "vm/core/TextSink.h"

namespace coreplayer {

class CorePlayer;

class PlayerConsoleStream : public razuvez::TextSink {
public:
    explicit PlayerConsoleStream(CorePlayer* player) : m_player(player) {}

    void write(const char* text) override;
    void write(const char* text, size_t length) override;
    bool gcTrace(TVgc::GC*, size_t) override { return false; }

private:
    CorePlayer* m_player;
    std::string m_line;
};

} // namespace coreplayer
