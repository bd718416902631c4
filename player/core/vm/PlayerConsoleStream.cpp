#include "player/core/vm/PlayerConsoleStream.h"

#include <cstring>

#include "player/core/legacy/ScriptTrace.h"

namespace coreplayer {

void PlayerConsoleStream::write(const char* text)
{
    write(text, std::strlen(text));
}

void PlayerConsoleStream::write(const char* text, size_t length)
{
    for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
        if (text[i] != '\n') {
            m_line += text[i];
            continue;
        }
        ScriptTrace::trace(*m_player, m_line.c_str());
        // Nothing is kept between lines: the sink lives on the collector's
        // heap, which the process may end without finalizing.
        std::string().swap(m_line);
    }
}

} // namespace coreplayer
