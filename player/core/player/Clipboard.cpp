#include "player/core/player/Clipboard.h"

#include "host/clipboard/Clipboard.h"

namespace coreplayer {

Clipboard::Clipboard(bool isPrivate) : m_private(isPrivate ? host::Clipboard::makePrivate() : nullptr) {}

Clipboard::~Clipboard() = default;

host::Clipboard& Clipboard::board() const { return m_private ? *m_private : host::Clipboard::current(); }

bool Clipboard::hasText() const { return board().hasText(); }

// A private clipboard empties its own board, never the system's: the write
// check a private clipboard always passes must not reach what the user copied.
void Clipboard::clear() { board().clear(); }

void Clipboard::clearData(std::string_view format)
{
    if (isTextFormat(format))
        clear();
}

std::string Clipboard::text() const
{
    return board().plainText(host::Clipboard::kUnicodeVersion).value_or(std::string());
}

// The text replaces all the board held (plain text drops any rich text),
// so that a field's paste of rich text finds none left from an older copy.
void Clipboard::putText(const std::string& text)
{
    board().setPlainText(text, host::Clipboard::kUnicodeVersion);
}

} // namespace coreplayer
